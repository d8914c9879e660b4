#include "app/plot/plot_render.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fmt/format.h>
#include <pango/pangocairo.h>
#include <plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "sim/draw/font_caches.h"

namespace app {
namespace {

// Colour map 0: background, frame and text, grid, then the curves (a palette whose
// colours stay apart for most kinds of colour blindness).
constexpr int kBackground = 0, kInk = 1, kGrid = 2, kFirstCurve = 3;
constexpr std::array<std::array<int, 3>, 3> kFixed = {
    {{255, 255, 255}, {40, 40, 40}, {210, 210, 210}}};
constexpr std::array<std::array<int, 3>, 8> kCurves = {{{0, 114, 178},
                                                        {213, 94, 0},
                                                        {0, 158, 115},
                                                        {204, 121, 167},
                                                        {230, 159, 0},
                                                        {86, 180, 233},
                                                        {0, 0, 0},
                                                        {120, 120, 120}}};
constexpr int kColours = kFirstCurve + static_cast<int>(kCurves.size());
// The cairo driver's page is at 72 pixels an inch; PLplot sizes text in millimetres.
constexpr double kPixelsPerMm = 72.0 / 25.4;

// PLplot's cairo driver lays out text with pango, whose font map holds on to fontconfig's
// fonts for the life of the process. At its end the map is let go before cairo's and
// fontconfig's caches are (handlers run last registered, first), so a leak checker sees
// nothing left over.
void ReleasePangoAtExit() {
  static std::once_flag once;
  std::call_once(once, [] {
    sim::ReleaseFontCachesAtExit();
    std::atexit([] { pango_cairo_font_map_set_default(nullptr); });
  });
}

// PLplot reports what it cannot do through one global hook; a warning there (a glyph a
// font lacks) is no reason to fail a chart.
void Quiet(const char*) {}

bool HasExternalCairo() {
  // PLplot fills lists of ours, as long as the count says on the way in.
  std::array<const char*, 256> menu{}, names{};
  const char** m = menu.data();
  const char** n = names.data();
  int count = static_cast<int>(names.size());
  plgDevs(&m, &n, &count);
  for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i)
    if (names[i] && std::string_view(names[i]) == "extcairo") return true;
  return false;
}

// The output surface: a PNG image or an SVG document, each written into a string.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

struct Range {
  double lo = 0, hi = 0;
};

// The extent of the finite values, widened a little so a curve does not run on the frame,
// and to a visible span where every value is the same.
Range ValueRange(const std::vector<std::vector<double>>& curves) {
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& c : curves)
    for (double v : c)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (!(lo <= hi)) return {0, 1};
  if (hi - lo < 1e-9 * std::max(1.0, std::fabs(hi))) {
    const double half = std::max(1.0, std::fabs(hi) * 0.01);
    return {lo == 0 ? -0.04 * half : lo - half, hi + half};
  }
  const double pad = (hi - lo) * 0.06;
  // Quantities that are never negative (distances, masses) keep the axis at about 0.
  return {lo >= 0 ? std::max(lo - pad, -0.02 * (hi - lo)) : lo - pad, hi + pad};
}

// One curve, broken where it has no values.
void DrawCurve(const std::vector<double>& t, const std::vector<double>& v) {
  std::vector<double> xs, ys;
  auto flush = [&] {
    if (xs.size() == 1) {
      plstring(1, xs.data(), ys.data(), "•");
    } else if (xs.size() > 1) {
      plline(static_cast<int>(xs.size()), xs.data(), ys.data());
    }
    xs.clear();
    ys.clear();
  };
  for (size_t i = 0; i < t.size() && i < v.size(); ++i) {
    if (std::isfinite(v[i])) {
      xs.push_back(t[i]);
      ys.push_back(v[i]);
    } else {
      flush();
    }
  }
  flush();
}

// One chart in the given part of the page (normalised page coordinates).
// cellWidth and cellHeight: its part's size in pixels, which the margins for text keep to.
void DrawChart(const PlotChart& chart, const std::vector<double>& t, double x0, double x1,
               double y0, double y1, double cellWidth, double cellHeight) {
  std::vector<std::vector<double>> curves;
  std::vector<std::string> labels;
  std::vector<int> colours, styles;
  std::vector<std::string> vessels, kinds;
  auto indexIn = [](std::vector<std::string>& list, const std::string& s) {
    const auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) return static_cast<int>(it - list.begin());
    list.push_back(s);
    return static_cast<int>(list.size() - 1);
  };
  for (const PlotSeries& s : chart.series) indexIn(vessels, s.vessel);
  labels = CurveLabels(chart);
  for (const PlotSeries& s : chart.series) {
    curves.push_back(chart.kind == PlotKind::kJoints ? UnwrapDegrees(s.values) : s.values);
    // Several arms in one chart: a colour for each quantity, a line style for each arm.
    const bool perArm = vessels.size() > 1 && s.label != s.vessel;
    colours.push_back(kFirstCurve + indexIn(kinds, s.label) % static_cast<int>(kCurves.size()));
    styles.push_back(perArm ? 1 + indexIn(vessels, s.vessel) % 8 : 1);
  }
  const Range y = ValueRange(curves);
  Range x{t.front(), t.back()};
  if (x.hi <= x.lo) x = {x.lo - 0.5, x.hi + 0.5};

  // Text in proportion to the chart, within limits that keep it readable; room for the
  // tick labels at the left and below, the title and legend above, all in lines of text
  // (the unit goes into the title: a ship's mass in kilograms needs the width at the left).
  const double charPx = std::clamp(std::min(cellWidth, cellHeight * 1.5) / 60.0, 6.5, 14.0);
  plschr(charPx / kPixelsPerMm, 1.0);
  const double w = x1 - x0, h = y1 - y0;
  // As many legend entries a row as fit the chart's width (a line sample and the label, in
  // characters of about 0.6 of the text's height), at most three.
  size_t longest = 1;
  for (const std::string& l : labels) longest = std::max(longest, l.size());
  const double entryPx = (longest * 0.6 + 6.0) * charPx * 0.9;
  const int legendColumns = std::clamp(static_cast<int>(cellWidth * 0.85 / entryPx), 1, 3);
  const int legendRows =
      std::max<int>(1, static_cast<int>((curves.size() + legendColumns - 1) / legendColumns));
  const double left = std::min(0.4, 7.0 * charPx / cellWidth);
  const double right = std::min(0.1, 2.0 * charPx / cellWidth);
  const double bottom = std::min(0.3, 4.4 * charPx / cellHeight);
  const double top = std::min(0.6, (3.2 + 1.9 * legendRows) * charPx / cellHeight);
  plvpor(x0 + left * w, x1 - right * w, y0 + bottom * h, y1 - top * h);
  plwind(x.lo, x.hi, y.lo, y.hi);
  // Whole numbers up to a ship's mass in kilograms, without a separate power of ten.
  plsyax(8, 0);

  plcol0(kGrid);
  plwidth(0.6);
  plbox("g", 0, 0, "g", 0, 0);
  plcol0(kInk);
  plwidth(1.0);
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  plmtex("b", 3.0, 0.5, 0.5, "time (s)");
  // The title at the top of the chart's part of the page, above the legend.
  const std::string title = fmt::format("{} ({})", chart.title, chart.unit);
  plvpor(x0, x1, y0, y1);
  plschr(0, 1.15);
  plmtex("t", -1.3, left, 0.0, title.c_str());
  plschr(0, 1.0);
  plvpor(x0 + left * w, x1 - right * w, y0 + bottom * h, y1 - top * h);
  plwind(x.lo, x.hi, y.lo, y.hi);

  plwidth(1.6);
  for (size_t i = 0; i < curves.size(); ++i) {
    plcol0(colours[i]);
    pllsty(styles[i]);
    DrawCurve(t, curves[i]);
  }
  pllsty(1);
  plwidth(1.0);
  if (curves.empty()) {
    plcol0(kInk);
    plmtex("t", -2.0, 0.5, 0.5, "nothing in the trace for this chart");
    return;
  }

  // The legend above the chart, three entries a row.
  const int n = static_cast<int>(curves.size());
  std::vector<int> opts(n, PL_LEGEND_LINE), textColours(n, kInk);
  std::vector<double> widths(n, 2.0);
  std::vector<const char*> texts(n);
  for (int i = 0; i < n; ++i) texts[i] = labels[i].c_str();
  double legendWidth = 0, legendHeight = 0;
  pllegend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_ROW_MAJOR,
           PL_POSITION_OUTSIDE | PL_POSITION_TOP, 0.0, 0.02, 0.06, kBackground, kInk, 1, legendRows,
           std::min(n, legendColumns), n, opts.data(), 0.8, 0.9, 1.6, 0.0, textColours.data(),
           texts.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(),
           widths.data(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

std::string RenderPlot(const PlotData& data, PlotFormat format, int width, int height) {
  if (width < kMinPlotSide || width > kMaxPlotSide || height < kMinPlotSide ||
      height > kMaxPlotSide)
    throw std::runtime_error(fmt::format("a plot of {}x{} px is outside {} to {} px a side", width,
                                         height, kMinPlotSide, kMaxPlotSide));
  if (data.t.empty()) throw std::runtime_error("a plot needs at least one frame");
  plsabort(Quiet);
  ReleasePangoAtExit();
  if (!HasExternalCairo())
    throw std::runtime_error(
        "PLplot's cairo driver is not installed (Debian: plplot-driver-cairo, see scripts/setup)");

  std::string out;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      format == PlotFormat::kSvg ? cairo_svg_surface_create_for_stream(Append, &out, width, height)
                                 : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cairo cannot make a surface for the plot");
  // Pixels, as the size was given (cairo's default unit for SVG is the point).
  if (format == PlotFormat::kSvg)
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  {
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());

    // A stream of our own, so that a chart drawn before (or PLplot's default stream) is
    // left alone; ended before the surface is finished.
    int previous = 0, stream = 0;
    plgstrm(&previous);
    plmkstrm(&stream);
    plsdev("extcairo");
    plspage(0, 0, width, height, 0, 0);
    plscmap0n(kColours);
    for (int i = 0; i < static_cast<int>(kFixed.size()); ++i)
      plscol0(i, kFixed[i][0], kFixed[i][1], kFixed[i][2]);
    for (int i = 0; i < static_cast<int>(kCurves.size()); ++i)
      plscol0(kFirstCurve + i, kCurves[i][0], kCurves[i][1], kCurves[i][2]);
    plinit();
    pl_cmd(PLESC_DEVINIT, cr.get());
    pladv(0);

    const size_t count = data.charts.size();
    const size_t columns = count > 2 ? 2 : 1;
    const size_t rows = std::max<size_t>(1, (count + columns - 1) / columns);
    for (size_t i = 0; i < count; ++i) {
      const double cw = 1.0 / columns, rh = 1.0 / rows;
      const size_t c = i % columns, r = i / columns;
      DrawChart(data.charts[i], data.t, c * cw, (c + 1) * cw, 1.0 - (r + 1) * rh, 1.0 - r * rh,
                width * cw, height * rh);
    }
    plend1();
    plsstrm(previous);
  }
  if (format == PlotFormat::kSvg) {
    cairo_surface_finish(surface.get());
  } else if (cairo_surface_write_to_png_stream(surface.get(), Append, &out) !=
             CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo cannot encode the plot as PNG");
  }
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cairo cannot finish the plot");
  return out;
}

}  // namespace app
