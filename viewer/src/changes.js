// A discrete value over the frames (what an arm holds, its modes, a colour, the HUD's
// list), kept as the frames where it changes. Changes come in frame order, all at once
// from a page or one by one from a live run.
export class Changes {
  constructor(list = []) {
    this.frames = [];
    this.values = [];
    for (const [frame, value] of list) this.set(frame, value);
  }

  set(frame, value) {
    const n = this.frames.length;
    if (n && frame < this.frames[n - 1]) throw new Error('changes must come in frame order');
    if (n && frame === this.frames[n - 1]) this.values[n - 1] = value;
    else {
      this.frames.push(frame);
      this.values.push(value);
    }
  }

  get length() { return this.frames.length; }

  // The index of the change in force at frame i, or -1 before the first.
  indexAt(i) {
    let lo = 0, hi = this.frames.length;  // first change after i
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.frames[mid] <= i) lo = mid + 1; else hi = mid;
    }
    return lo - 1;
  }

  // The value at frame i (undefined before the first change).
  at(i) {
    const k = this.indexAt(i);
    return k < 0 ? undefined : this.values[k];
  }
}
