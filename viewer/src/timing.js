// How fast the page draws: the time one frame takes to place and draw everything, and the
// frames drawn per second of wall time.
export class Timing {
  constructor() { this.reset(); }

  reset() {
    this.draws = [];
    this.first = null;
    this.last = null;
  }

  // ms: the frame's own work; at: the animation frame's time stamp (ms).
  addDraw(ms, at) {
    this.draws.push(ms);
    if (this.first === null) this.first = at;
    this.last = at;
  }

  summary() {
    const n = this.draws.length;
    const sorted = [...this.draws].sort((a, b) => a - b);
    const seconds = n > 1 ? (this.last - this.first) / 1000 : 0;
    return {
      frames: n,
      meanMs: n ? this.draws.reduce((a, b) => a + b, 0) / n : 0,
      p95Ms: n ? sorted[Math.min(n - 1, Math.floor(n * 0.95))] : 0,
      maxMs: n ? sorted[n - 1] : 0,
      fps: seconds > 0 ? (n - 1) / seconds : 0,
    };
  }
}
