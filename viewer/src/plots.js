// The plots panel: line charts of a run over time (Chart.js), with the player's present
// time marked on each. It knows nothing of the page or the trace: it is given the times, the
// charts and their series, and told the time to mark.
//
//   const panel = new PlotsPanel(element, {
//     t: [0, 0.5, 1],                                  // s, ascending
//     charts: [{ title: 'Joint angles', unit: 'deg',
//                series: [{ label: 'root', values: [0, 2, null] }] }],  // null: no value
//   }, { onPick: (t) => player.setTime(t) });         // a click on a chart picks its time
//   panel.setTime(0.5);
import {
  Chart, LineController, LineElement, PointElement, LinearScale, Legend, Tooltip,
} from 'chart.js';

Chart.register(LineController, LineElement, PointElement, LinearScale, Legend, Tooltip);

// The same palette as `vexa-sim plot`'s pictures: colours that stay apart for most kinds of
// colour blindness; a dashed line for each further vessel's curves of one quantity.
const COLOURS = ['#0072b2', '#d55e00', '#009e73', '#cc79a7', '#e69f00', '#56b4e9', '#f0f0f0', '#999999'];
const DASHES = [[], [6, 4], [2, 3], [8, 3, 2, 3]];

// A joint angle as the arm reports it runs from 0 to 360: a step of more than half a turn
// is taken as a wrap through 0 and the curve continued; gaps (null) are kept.
export function unwrapDegrees(values) {
  let shift = 0, last = null;
  return values.map((v) => {
    if (v === null || v === undefined || !Number.isFinite(v)) return null;
    if (last !== null) {
      const step = v + shift - last;
      if (step > 180) shift -= 360 * Math.round(step / 360);
      if (step < -180) shift += 360 * Math.round(-step / 360);
    }
    last = v + shift;
    return last;
  });
}

// The panel's own look, once a page: charts side by side as the width allows.
function addStyle() {
  if (document.getElementById('vexa-plots-style')) return;
  const style = document.createElement('style');
  style.id = 'vexa-plots-style';
  style.textContent = `
    .vexa-plots { display: grid; grid-template-columns: repeat(auto-fit, minmax(220px, 1fr)); gap: 4px 10px; }
    .vexa-plot { display: flex; flex-direction: column; height: 200px; min-width: 0; }
    .vexa-plot-title { font-size: 12px; color: #8a94a6; padding: 0 4px; white-space: nowrap; overflow: hidden; }
    .vexa-plot-area { position: relative; flex: 1; min-height: 0; }
    .vexa-plot-mark { position: absolute; width: 0; border-left: 1.5px solid #ff5f5f; pointer-events: none; display: none; }`;
  document.head.append(style);
}

function checkData(data) {
  if (!data || !Array.isArray(data.t) || !Array.isArray(data.charts)) {
    throw new Error('plots: the data needs a list of times "t" and a list of "charts"');
  }
  for (const c of data.charts) {
    if (!Array.isArray(c.series)) throw new Error(`plots: the chart "${c.title}" has no list of series`);
    for (const s of c.series) {
      if (!Array.isArray(s.values) || s.values.length !== data.t.length) {
        throw new Error(`plots: the series "${s.label}" of "${c.title}" needs one value a time (${data.t.length})`);
      }
    }
  }
}

export class PlotsPanel {
  constructor(container, data, { onPick } = {}) {
    checkData(data);
    this.container = container;
    this.times = data.t;
    this.time = data.t.length ? data.t[0] : 0;
    this.charts = [];
    addStyle();
    container.classList.add('vexa-plots');
    for (const chartData of data.charts) this.charts.push(this.makeChart(chartData, onPick));
    this.setTime(this.time);
  }

  makeChart(chartData, onPick) {
    const box = document.createElement('div');
    box.className = 'vexa-plot';
    const title = document.createElement('div');
    title.className = 'vexa-plot-title';
    title.textContent = `${chartData.title} (${chartData.unit})`;
    const area = document.createElement('div');
    area.className = 'vexa-plot-area';
    const canvas = document.createElement('canvas');
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `${chartData.title} (${chartData.unit}) over time`);
    const mark = document.createElement('div');
    mark.className = 'vexa-plot-mark';
    area.append(canvas, mark);
    box.append(title, area);
    this.container.append(box);

    const quantities = [], vessels = [];
    const indexIn = (list, v) => {
      let i = list.indexOf(v);
      if (i < 0) { list.push(v); i = list.length - 1; }
      return i;
    };
    const datasets = chartData.series.map((s) => {
      const colour = COLOURS[indexIn(quantities, s.quantity ?? s.label) % COLOURS.length];
      const dash = DASHES[indexIn(vessels, s.vessel ?? '') % DASHES.length];
      return {
        label: s.label,
        data: s.values.map((v, i) => ({ x: this.times[i], y: v === null || !Number.isFinite(v) ? null : v })),
        borderColor: colour, backgroundColor: colour, borderDash: dash,
        borderWidth: 1.5, pointRadius: 0, pointHitRadius: 4, spanGaps: false,
      };
    });
    const entry = { chartData, box, title, canvas, mark, chart: null };
    const first = this.times[0], last = this.times[this.times.length - 1];
    new Chart(canvas, {
      type: 'line',
      data: { datasets },
      options: {
        animation: false, responsive: true, maintainAspectRatio: false, parsing: false, normalized: true,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: {
          x: { type: 'linear', min: first, max: last > first ? last : first + 1,
               ticks: { color: '#8a94a6', maxTicksLimit: 6, includeBounds: false }, grid: { color: '#232a35' } },
          y: { ticks: { color: '#8a94a6', maxTicksLimit: 5 }, grid: { color: '#232a35' } },
        },
        plugins: {
          legend: { labels: { color: '#d8dee9', boxWidth: 12, boxHeight: 2, padding: 6, font: { size: 10 } } },
          tooltip: { callbacks: { title: (items) => (items.length ? `${items[0].parsed.x.toFixed(2)} s` : '') } },
        },
        onClick: (event, _elements, c) => {
          if (!onPick) return;
          const x = c.scales.x.getValueForPixel(event.x);
          if (Number.isFinite(x)) onPick(Math.min(last, Math.max(first, x)));
        },
      },
      // After every layout (a resize too) the mark follows the time axis.
      plugins: [{ id: 'vexaTimeMark', afterLayout: (c) => { entry.chart = c; this.placeMark(entry); } }],
    });
    return entry;
  }

  // Marks t on every chart (clamped to the run).
  setTime(t) {
    this.time = t;
    this.placeMarks();
  }

  placeMarks() { for (const c of this.charts) this.placeMark(c); }

  placeMark(c) {
    if (!c || !c.chart.chartArea) return;
    const { top, bottom, left, right } = c.chart.chartArea;
    const x = c.chart.scales.x.getPixelForValue(this.time);
    const inside = Number.isFinite(x) && x >= left - 0.5 && x <= right + 0.5;
    c.mark.style.display = inside ? 'block' : 'none';
    c.mark.style.left = `${x}px`;
    c.mark.style.top = `${top}px`;
    c.mark.style.height = `${bottom - top}px`;
  }

  // For checks: each chart's title, its curves' labels and where the mark stands, as a
  // part of the chart's time axis (0 at its start, 1 at its end), or null when hidden.
  describe() {
    return this.charts.map((c) => {
      const { left, right } = c.chart.chartArea;
      const shown = c.mark.style.display !== 'none';
      const x = parseFloat(c.mark.style.left);
      return {
        title: c.title.textContent,
        labels: c.chart.data.datasets.map((d) => d.label),
        mark: shown ? (x - left) / (right - left) : null,
      };
    });
  }

  destroy() {
    for (const c of this.charts) { c.chart.destroy(); c.box.remove(); }
    this.charts = [];
  }
}
