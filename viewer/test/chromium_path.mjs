// Where the browser tests and the page bench find Chromium: VEXA_CHROMIUM when set, else the
// first of the usual names on the PATH (null when there is none, and the caller says so).
import fs from 'node:fs';
import path from 'node:path';

function findOnPath(names) {
  for (const d of (process.env.PATH || '').split(path.delimiter)) {
    for (const n of names) {
      const p = path.join(d, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  return null;
}

export function chromiumPath() {
  return process.env.VEXA_CHROMIUM || findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
}
