// `vexa-sim live` whole, its server and real-time loop, with WebSocket clients in this
// process standing in for pages:
//
// - BM_LiveKeyLatency: the demo; one page sends "key J" and waits for the frame in which
//   the arm's control mode has changed. Counters: latency_ms (wall time from the send to
//   that frame's arrival) and frames (frames simulated between the last frame the page had
//   when it sent and that frame; 1 is the next frame).
// - BM_LivePace/N: the demo's scenario with N cargo vessels around the station and three
//   pages connected, for three wall seconds. Counter: pace (simulated seconds per wall
//   second; 1 holds real time) and kB_per_s received by each page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "app/common/data_paths.h"
#include "app/live/live_run.h"
#include "app/run/run_options.h"
#include "bench/bench_world.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

app::DataPaths Paths() {
  app::DataPaths paths;
  paths.dataRoot = VEXA_DEFAULT_DATA_ROOT;
  paths.moduleDir = VEXA_DEFAULT_MODULE_DIR;
  paths.viewerDir = VEXA_BENCH_VIEWER_DIR;
  return paths;
}

// A live run on a thread of its own; the page's address once it listens.
class Live {
 public:
  explicit Live(app::LiveOptions options) : options_(std::move(options)) {
    std::promise<std::string> ready;
    auto address = ready.get_future();
    thread_ = std::thread([this, ready = std::move(ready)]() mutable {
      std::ostringstream out, err;
      app::RunLive(options_, paths_, out, err, [&](const std::string& a) { ready.set_value(a); });
    });
    address_ = address.get();
  }
  ~Live() { thread_.join(); }  // ends when the last page has closed
  const std::string& Address() const { return address_; }

 private:
  app::LiveOptions options_;
  app::DataPaths paths_ = Paths();
  std::thread thread_;
  std::string address_;
};

class Page {
 public:
  explicit Page(const std::string& address) : ws_(io_) {
    const std::string rest = address.substr(std::string("http://").size());
    const std::string hostPort = rest.substr(0, rest.find('/'));
    const std::string host = hostPort.substr(0, hostPort.find(':'));
    const std::string port = hostPort.substr(hostPort.find(':') + 1);
    const std::string token = rest.substr(rest.find("token=") + 6);
    tcp::resolver resolver(io_);
    boost::asio::connect(ws_.next_layer(), resolver.resolve(host, port));
    ws_.set_option(websocket::stream_base::decorator([hostPort](websocket::request_type& r) {
      r.set(beast::http::field::origin, "http://" + hostPort);
    }));
    ws_.handshake(hostPort, "/socket?token=" + token);
  }
  ~Page() {
    beast::error_code ec;
    ws_.close(websocket::close_code::normal, ec);
  }
  std::string Read() {
    beast::flat_buffer b;
    ws_.read(b);
    bytes_ += b.size();
    return beast::buffers_to_string(b.data());
  }
  void Send(const std::string& text) { ws_.write(boost::asio::buffer(text)); }
  size_t Bytes() const { return bytes_; }

 private:
  boost::asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
  size_t bytes_ = 0;
};

void BM_LiveKeyLatency(benchmark::State& state) {
  app::LiveOptions options;
  options.port = 0;
  Live live(options);
  double latency = 0, frames = 0;
  {
    Page page(live.Address());
    long lastFrame = 0;
    std::string control;
    // Until the arm's control mode is known and the run is under way.
    while (control.empty() || lastFrame < 30) {
      const json m = json::parse(page.Read());
      if (m.value("type", "") != "frame") continue;
      lastFrame = m["n"];
      if (m.contains("arm")) control = m["arm"][0][1]["control"];
    }
    int presses = 0;
    for (auto _ : state) {
      const long sentAfter = lastFrame;
      const auto sent = Clock::now();
      page.Send("key J");
      for (;;) {
        const json m = json::parse(page.Read());
        if (m.value("type", "") != "frame") continue;
        lastFrame = m["n"];
        if (!m.contains("arm")) continue;
        const std::string now = m["arm"][0][1]["control"];
        if (now == control) continue;
        control = now;
        latency += std::chrono::duration<double>(Clock::now() - sent).count();
        frames += static_cast<double>(lastFrame - sentAfter);
        break;
      }
      ++presses;
    }
    latency /= presses;
    frames /= presses;
  }
  state.counters["latency_ms"] = latency * 1000;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LiveKeyLatency)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LivePace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string scn = bench::DemoWithCargo(n);
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vexa_live_pace_" + std::to_string(getpid()) + ".scn");
  {
    std::ofstream out(file);
    out << scn;
  }
  double pace = 0, rate = 0;
  for (auto _ : state) {
    app::LiveOptions options;
    options.port = 0;
    options.scenario = file;
    Live live(options);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::vector<double> first(3, -1), last(3, 0), bytes(3, 0);
    const auto start = Clock::now();
    for (int p = 0; p < 3; ++p) {
      readers.emplace_back([&, p] {
        Page page(live.Address());
        while (!stop) {
          const json m = json::parse(page.Read());
          if (m.value("type", "") != "frame") continue;
          if (first[p] < 0) first[p] = m["t"];
          last[p] = m["t"];
        }
        bytes[p] = static_cast<double>(page.Bytes());
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    for (auto& r : readers) r.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double slowest = 1e9;
    for (int p = 0; p < 3; ++p) slowest = std::min(slowest, last[p] - first[p]);
    pace = slowest / 3.0;
    rate = (bytes[0] + bytes[1] + bytes[2]) / 3 / 1000 / wall;
  }
  std::filesystem::remove(file);
  state.counters["pace"] = pace;
  state.counters["kB_per_s"] = rate;
}
BENCHMARK(BM_LivePace)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
