// The moments worth a mark on the time slider, read from the run's own values: an arm
// grapples (what it holds changes from nothing to a vessel) or releases (back to nothing),
// reaches its target point, loses a payload, and the timeline's warnings.
export const EVENT_KINDS = {
  grapple: { label: 'grapple', colour: '#4ade80' },
  release: { label: 'release', colour: '#facc15' },
  reached: { label: 'target reached', colour: '#5fb3ff' },
  warning: { label: 'warning', colour: '#f87171' },
};

const WARNING = /^(warning\b|can't|cannot|lost\b)|\blost\b/i;

export function runEvents(run) {
  const events = [];
  const time = (i) => run.store.time(Math.min(i, run.store.count - 1));
  for (const v of run.vessels) {
    if (v.held) {
      for (let k = 0; k < v.held.length; ++k) {
        const now = v.held.values[k], before = k > 0 ? v.held.values[k - 1] : null;
        if (now && !before) events.push({ t: time(v.held.frames[k]), kind: 'grapple', vessel: v.name, text: `grapples ${now}` });
        if (!now && before) events.push({ t: time(v.held.frames[k]), kind: 'release', vessel: v.name, text: `releases ${before}` });
      }
    }
    if (v.reached) {
      for (let k = 1; k < v.reached.length; ++k)
        if (v.reached.values[k] && !v.reached.values[k - 1])
          events.push({ t: time(v.reached.frames[k]), kind: 'reached', vessel: v.name, text: 'target reached' });
    }
    if (v.lost) {
      for (let k = 1; k < v.lost.length; ++k)
        if (v.lost.values[k] > v.lost.values[k - 1])
          events.push({ t: time(v.lost.frames[k]), kind: 'warning', vessel: v.name, text: 'a payload was lost' });
    }
  }
  for (const line of run.timeline)
    if (WARNING.test(line.text)) events.push({ t: line.t, kind: 'warning', vessel: line.vessel, text: line.text });
  return events.sort((a, b) => a.t - b.t);
}
