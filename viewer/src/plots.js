// The plots panel: line charts of a run over time (uPlot), with the player's present time
// marked on each. It knows nothing of the page or the trace: it is given the times, the
// charts and their series, and told the time to mark.
//
//   const panel = new PlotsPanel(element, {
//     t: [0, 0.5, 1],                                  // s, ascending
//     charts: [{ title: 'Joint angles', unit: 'deg',
//                series: [{ label: 'root', values: [0, 2, null] }] }],  // null: no value
//   }, { onPick: (t) => player.setTime(t) });         // a click on a chart picks its time
//   panel.setTime(0.5);
// uPlot's own notice does not mark itself as one the bundle keeps: it is repeated here.
/*! uPlot.js v1.6.32 - Copyright (c) 2025, Leon Sorokin - All rights reserved. (MIT Licensed) - https://github.com/leeoniya/uPlot */
import uPlot from 'uplot';

// The same palette as `vexa-sim plot`'s pictures: colours that stay apart for most kinds of
// colour blindness; a dashed line for each further vessel's curves of one quantity.
const COLOURS = ['#0072b2', '#d55e00', '#009e73', '#cc79a7', '#e69f00', '#56b4e9', '#f0f0f0', '#999999'];
const DASHES = [[], [6, 4], [2, 3], [8, 3, 2, 3]];
const TEXT = '#8a94a6', GRID = '#232a35', FONT = '11px system-ui, sans-serif';
let measuring = null;
const measure = () => {
  if (!measuring) { measuring = document.createElement('canvas').getContext('2d'); measuring.font = FONT; }
  return measuring;
};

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

// The panel's own look, once a page: charts side by side as the width allows; the rules
// uPlot's parts need (its own style sheet, less what the panel does not show); a legend above
// each chart and a tooltip.
function addStyle() {
  if (document.getElementById('vexa-plots-style')) return;
  const style = document.createElement('style');
  style.id = 'vexa-plots-style';
  style.textContent = `
    .vexa-plots { display: grid; grid-template-columns: repeat(auto-fit, minmax(220px, 1fr)); gap: 4px 10px; }
    .vexa-plot { display: flex; flex-direction: column; height: 200px; min-width: 0; }
    .vexa-plot-title { font-size: 12px; color: #8a94a6; padding: 0 4px; white-space: nowrap; overflow: hidden; }
    .vexa-plot-legend { display: flex; flex-wrap: wrap; justify-content: center; gap: 0 10px; padding: 2px 4px;
                        font: 10px system-ui, sans-serif; color: #d8dee9; }
    .vexa-plot-legend span { display: inline-flex; align-items: center; gap: 4px; white-space: nowrap; }
    .vexa-plot-legend i { display: inline-block; width: 12px; height: 2px; }
    .vexa-plot-area { position: relative; flex: 1; min-height: 0; }
    .vexa-plot-area .uplot { position: absolute; inset: 0; }
    .vexa-plot-mark { position: absolute; top: 0; height: 100%; width: 0; border-left: 1.5px solid #ff5f5f;
                      pointer-events: none; display: none; }
    .vexa-plot-tip { position: absolute; z-index: 3; pointer-events: none; display: none; white-space: nowrap;
                     background: #000c; color: #fff; border-radius: 4px; padding: 4px 6px; font: 11px system-ui, sans-serif; }
    .vexa-plot-tip b { display: block; margin-bottom: 2px; }
    .vexa-plot-tip i { display: inline-block; width: 9px; height: 9px; margin-right: 4px; }
    .uplot, .uplot * { box-sizing: border-box; }
    .u-wrap { position: relative; user-select: none; }
    .u-over, .u-under { position: absolute; }
    .u-under { overflow: hidden; }
    .uplot canvas { display: block; position: relative; width: 100%; height: 100%; }
    .u-axis { position: absolute; }
    .u-select { position: absolute; pointer-events: none; }
    .u-cursor-x, .u-cursor-y, .u-cursor-pt { position: absolute; left: 0; top: 0; pointer-events: none; }
    .u-off { display: none; }`;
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
    const legend = document.createElement('div');
    legend.className = 'vexa-plot-legend';
    const area = document.createElement('div');
    area.className = 'vexa-plot-area';
    area.setAttribute('role', 'img');
    area.setAttribute('aria-label', `${chartData.title} (${chartData.unit}) over time`);
    const mark = document.createElement('div');
    mark.className = 'vexa-plot-mark';
    const tip = document.createElement('div');
    tip.className = 'vexa-plot-tip';
    box.append(title, legend, area);
    this.container.append(box);

    const quantities = [], vessels = [];
    const indexIn = (list, v) => {
      let i = list.indexOf(v);
      if (i < 0) { list.push(v); i = list.length - 1; }
      return i;
    };
    const curves = chartData.series.map((s) => ({
      label: s.label,
      colour: COLOURS[indexIn(quantities, s.quantity ?? s.label) % COLOURS.length],
      dash: DASHES[indexIn(vessels, s.vessel ?? '') % DASHES.length],
    }));
    for (const c of curves) {
      const item = document.createElement('span');
      const line = document.createElement('i');
      line.style.background = c.colour;
      item.append(line, c.label);
      legend.append(item);
    }
    const first = this.times[0], last = this.times[this.times.length - 1];
    const values = chartData.series.map((s) => s.values.map((v) => (v === null || !Number.isFinite(v) ? null : v)));
    const axis = (ticks, least) => ({
      stroke: TEXT, font: FONT, gap: 3,
      grid: { stroke: GRID, width: 1 }, ticks: { stroke: GRID, width: 1, size: 4 },
      // At most `ticks` numbers along the axis, `least` pixels apart.
      space: (self, i, min, max, plotDim) => Math.max(least, plotDim / ticks),
      // As wide as its longest number (the axis is laid out again once its numbers are known).
      size: (self, labels, i, cycle) => {
        if (cycle > 1) return self.axes[i]._size;
        return Math.ceil(Math.max(0, ...(labels || []).map((l) => measure().measureText(l).width))) + 4 + 3 + 4;
      },
    });
    const entry = { chartData, box, title, area, mark, tip, chart: null, labels: curves.map((c) => c.label), colours: curves.map((c) => c.colour) };
    const size = () => ({ width: Math.max(50, area.clientWidth), height: Math.max(40, area.clientHeight) });
    entry.chart = new uPlot({
      ...size(),
      legend: { show: false },
      cursor: { x: false, y: false, points: { show: false }, drag: { x: false, y: false, setScale: false } },
      select: { show: false },
      scales: {
        x: { time: false, range: [first, last > first ? last : first + 1] },
        // The curves' own span, padded to round numbers, without reaching for 0; a flat
        // curve a unit either side.
        y: { range: (u, min, max) => (min === null || max === null ? [0, 1] : min === max ? [min - 1, max + 1] : uPlot.rangeNum(min, max, 0.1, true)) },
      },
      axes: [{ ...axis(6, 40), size: 22 }, axis(5, 16)],
      // The first curve drawn last, on top, as the legend reads.
      series: [{}, ...curves.map((c) => ({ label: c.label, stroke: c.colour, width: 1.5, dash: c.dash, points: { show: false }, spanGaps: false })).reverse()],
      hooks: {
        setCursor: [(u) => this.showTip(entry, u)],
        // After every layout (a resize too) the mark follows the time axis.
        setSize: [() => this.placeMark(entry)],
      },
    }, [this.times, ...values.reverse()], area);
    entry.chart.over.append(mark, tip);
    entry.chart.over.addEventListener('click', (event) => {
      if (!onPick) return;
      const x = entry.chart.posToVal(event.offsetX, 'x');
      if (Number.isFinite(x)) onPick(Math.min(last, Math.max(first, x)));
    });
    entry.resize = new ResizeObserver(() => {
      const { width, height } = size();
      if (width !== entry.chart.width || height !== entry.chart.height) entry.chart.setSize({ width, height });
    });
    entry.resize.observe(area);
    return entry;
  }

  // The time and each curve's value at the frame nearest the pointer, beside it.
  showTip(c, u) {
    const i = u.cursor.idx;
    if (i === null || i === undefined || u.cursor.left < 0) { c.tip.style.display = 'none'; return; }
    c.tip.replaceChildren();
    const head = document.createElement('b');
    head.textContent = `${this.times[i].toFixed(2)} s`;
    c.tip.append(head);
    c.chartData.series.forEach((s, k) => {
      const v = u.data[u.data.length - 1 - k][i];
      if (v === null) return;
      const line = document.createElement('div');
      const swatch = document.createElement('i');
      swatch.style.background = c.colours[k];
      line.append(swatch, `${c.labels[k]}: ${v.toLocaleString('en', { maximumFractionDigits: 3 })}`);
      c.tip.append(line);
    });
    c.tip.style.display = 'block';
    const w = u.over.clientWidth;
    c.tip.style.left = `${u.cursor.left + 10 + c.tip.offsetWidth > w ? Math.max(0, u.cursor.left - 10 - c.tip.offsetWidth) : u.cursor.left + 10}px`;
    c.tip.style.top = `${Math.max(0, u.cursor.top - c.tip.offsetHeight / 2)}px`;
  }

  // Marks t on every chart (clamped to the run).
  setTime(t) {
    this.time = t;
    this.placeMarks();
  }

  placeMarks() { for (const c of this.charts) this.placeMark(c); }

  placeMark(c) {
    if (!c || !c.chart) return;
    const x = c.chart.valToPos(this.time, 'x');
    const inside = Number.isFinite(x) && x >= -0.5 && x <= c.chart.over.clientWidth + 0.5;
    c.mark.style.display = inside ? 'block' : 'none';
    c.mark.style.left = `${x}px`;
  }

  // Where a chart's plotting area stands in its box (.vexa-plot-area), in CSS pixels.
  plotArea(k) {
    const c = this.charts[k], over = c.chart.over, at = over.getBoundingClientRect(), box = c.area.getBoundingClientRect();
    const left = at.left - box.left, top = at.top - box.top;
    return { left, top, right: left + at.width, bottom: top + at.height };
  }

  // For checks: each chart's title, its curves' labels and where the mark stands, as a
  // part of the chart's time axis (0 at its start, 1 at its end), or null when hidden.
  describe() {
    return this.charts.map((c) => {
      const shown = c.mark.style.display !== 'none';
      const x = parseFloat(c.mark.style.left);
      return { title: c.title.textContent, labels: c.labels, mark: shown ? x / c.chart.over.clientWidth : null };
    });
  }

  destroy() {
    for (const c of this.charts) { c.resize.disconnect(); c.chart.destroy(); c.box.remove(); }
    this.charts = [];
  }
}
