// The run's frames as the player reads them: one row of `width` numbers a frame, laid out
// by the page's layout (see app/view/view_data.h), in a growing Float64Array. Frames may
// come all at once (a page: unpacked from its columns) or one at a time (a live run): both
// end in append(), and the player only ever reads rows.

export class FrameStore {
  constructor(layout) {
    this.layout = layout;
    this.width = layout.width;
    this.count = 0;
    this.rows = new Float64Array(Math.max(1, this.width) * 64);
    this.times = new Float64Array(64);
  }

  // A wider layout (a vessel that came into a live run): the frames so far keep their
  // numbers, the new columns read as absent (0) for them.
  setLayout(layout) {
    if (layout.width < this.width) throw new Error('a layout may only grow');
    if (layout.width > this.width) {
      const rows = new Float64Array(layout.width * Math.max(64, this.count * 2));
      for (let i = 0; i < this.count; ++i)
        rows.set(this.rows.subarray(i * this.width, (i + 1) * this.width), i * layout.width);
      this.rows = rows;
      this.width = layout.width;
    }
    this.layout = layout;
  }

  reserve(frames) {
    if (frames * this.width <= this.rows.length) return;
    const rows = new Float64Array(Math.max(frames, this.count * 2) * this.width);
    rows.set(this.rows.subarray(0, this.count * this.width));
    this.rows = rows;
    const times = new Float64Array(Math.max(frames, this.count * 2));
    times.set(this.times.subarray(0, this.count));
    this.times = times;
  }

  // One frame: `width` numbers, the time first. Frames come in time order.
  append(row) {
    if (row.length !== this.width) throw new Error(`a frame of ${row.length} numbers, the layout has ${this.width}`);
    const t = row[this.layout.head.t];
    if (this.count > 0 && t < this.times[this.count - 1]) throw new Error('frames must come in time order');
    this.reserve(this.count + 1);
    this.rows.set(row, this.count * this.width);
    this.times[this.count] = t;
    return this.count++;
  }

  // Many frames at once, as rows one after the other (what append does for each).
  appendRows(rows, frames) {
    this.reserve(this.count + frames);
    this.rows.set(rows.subarray(0, frames * this.width), this.count * this.width);
    const t = this.layout.head.t;
    for (let k = 0; k < frames; ++k) {
      const time = rows[k * this.width + t];
      if (this.count > 0 && time < this.times[this.count - 1]) throw new Error('frames must come in time order');
      this.times[this.count++] = time;
    }
  }

  row(i) { return this.rows.subarray(i * this.width, (i + 1) * this.width); }
  value(i, column) { return this.rows[i * this.width + column]; }
  time(i) { return this.times[i]; }
  get start() { return this.count ? this.times[0] : 0; }
  get end() { return this.count ? this.times[this.count - 1] : 0; }

  // `n` numbers from column c of frame i, straight or between i and i + 1; a value that
  // jumps by more than maxJump (a full-turn animation wrapping from 1 to 0) takes the
  // nearer frame's value instead.
  lerp(i, alpha, c, n, maxJump = Infinity, out = new Array(n)) {
    const a = i * this.width + c;
    if (alpha === 0 || i + 1 >= this.count) {
      for (let k = 0; k < n; ++k) out[k] = this.rows[a + k];
      return out;
    }
    const b = a + this.width;
    for (let k = 0; k < n; ++k) {
      const x = this.rows[a + k], y = this.rows[b + k];
      out[k] = Math.abs(y - x) > maxJump ? (alpha < 0.5 ? x : y) : x + (y - x) * alpha;
    }
    return out;
  }

  // The frame at or before t (clamped to the run), and the fraction of the way to the next.
  frameAt(t) {
    const n = this.count, times = this.times;
    if (n === 0 || t <= times[0]) return { i: 0, alpha: 0 };
    if (t >= times[n - 1]) return { i: n - 1, alpha: 0 };
    let lo = 0, hi = n - 1;  // times[lo] <= t < times[hi]
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (times[mid] <= t) lo = mid; else hi = mid;
    }
    const span = times[hi] - times[lo];
    return { i: lo, alpha: span > 0 ? (t - times[lo]) / span : 0 };
  }
}

// The page's columns back into rows of numbers: descriptors as page_codec.h describes
// them, `bytes` the unpacked blob (little-endian, as every browser's machine is). Writes
// frames x width numbers, a row per frame, into `out`.
export function decodeColumns(columns, bytes, frames, out = new Float64Array(columns.length * frames)) {
  const width = columns.length;
  const ints = { 1: Int8Array, 2: Int16Array, 4: Int32Array };
  columns.forEach((d, c) => {
    switch (d[0]) {
      case 0:
        for (let k = 0, at = c; k < frames; ++k, at += width) out[at] = d[1];
        break;
      case 1: {
        const step = d[1];
        const e = new ints[d[4]](bytes.buffer, bytes.byteOffset + d[3], frames);
        let q = d[2], dq = 0;
        out[c] = q * step;
        for (let k = 1, at = c + width; k < frames; ++k, at += width) {
          dq += e[k];
          q += dq;
          out[at] = q * step;
        }
        break;
      }
      case 2: {
        const v = new Float64Array(bytes.buffer.slice(bytes.byteOffset + d[1], bytes.byteOffset + d[1] + 8 * frames));
        for (let k = 0, at = c; k < frames; ++k, at += width) out[at] = v[k];
        break;
      }
      default:
        throw new Error(`column ${c} has the unknown kind ${d[0]}`);
    }
  });
  return out;
}
