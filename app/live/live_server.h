// The live run's web server: HTTP and WebSocket (Boost.Beast) on its own thread. It serves
// the page (and its dialogs' images) to a request that carries the run's token and takes a page's
// socket when the token is right and the socket comes from the page's own origin; everything else
// gets 403.
//
// The simulation never waits for the network: it publishes a snapshot after each frame and
// takes the pages' messages between frames. Each page gets the newest snapshot when its
// socket is free again (the ones in between are dropped for it alone), its messages are
// rate-limited, and what it may have queued is bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/live/live_frame.h"

namespace app {

struct LiveServerSettings {
  std::string address = "127.0.0.1";
  unsigned short port = 0;  // 0: any free port
  std::string token;
  std::string page;  // the HTML served at "/"
  // The images the page's dialog buttons show, served at "/icons/<name>": a fixed set, by
  // the file name the resource script gives (the request's name is looked up, never opened).
  struct Image {
    std::string type;  // content type
    std::string bytes;
  };
  std::map<std::string, Image> images;
  // A page's messages: at most this many a second (with a burst of twice as many), each at
  // most maxMessage bytes; the simulation's inbox holds at most maxInbox.
  double messagesPerSecond = 120;
  size_t maxMessage = 4096;
  size_t maxInbox = 1024;
  size_t maxReplies = 64;  // replies queued for one page; older ones are dropped
};

struct LiveMessage {
  int client = 0;
  std::string text;
  std::chrono::steady_clock::time_point received;
};

struct LiveServerStats {
  std::uint64_t framesSent = 0, framesDropped = 0, bytesSent = 0;
  std::uint64_t messagesDropped = 0;  // over a page's rate, or the inbox full
  std::uint64_t refused = 0;          // requests and sockets without the token or origin
};

class LiveServer {
 public:
  // Binds the address; throws std::runtime_error when it cannot.
  explicit LiveServer(LiveServerSettings settings, const LiveTimeline& timeline);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  unsigned short Port() const { return port_; }

  // From the simulation's thread.
  void Publish(std::shared_ptr<const LiveSnapshot> snapshot);
  void Reply(int client, std::string json);
  std::vector<LiveMessage> TakeMessages();
  // Waits until a message is in or the time has come; true when a message is in.
  bool WaitForMessage(std::chrono::steady_clock::time_point until);
  int Clients() const { return clients_.load(); }
  bool EverConnected() const { return everConnected_.load(); }
  LiveServerStats Stats() const;
  // Warnings the network's thread has for the terminal (a page over its rate).
  std::vector<std::string> TakeWarnings();

  struct Impl;

 private:
  friend class WsSession;

  unsigned short port_ = 0;
  std::atomic<int> clients_{0};
  std::atomic<bool> everConnected_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<LiveMessage> inbox_;
  std::vector<std::string> warnings_;
  std::thread thread_;
  // Last: its sockets go before the counters they count in.
  std::unique_ptr<Impl> impl_;
};

// A random token of 32 hexadecimal digits from the system's random source.
std::string MakeToken();

}  // namespace app
