/*
 * Serves the page and its sockets from one thread that runs the io_context. A connection starts as
 * an HttpSession, which answers one request or hands its socket to a WsSession. Publish and Reply
 * post their work to that thread, so the session list, the latest snapshot and each session's
 * queues need no lock. Messages and warnings go the other way through inbox_ and warnings_ under
 * mutex_, and the counters are atomic so that Stats can read them from outside.
 */
#include "app/live/live_server.h"

#include <fmt/format.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <list>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

namespace app {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Applied to the header and the body separately, so one request may reach 32 KiB in total.
constexpr size_t kMaxRequestBytes = 16 * 1024;
constexpr size_t kMaxFrameBytes = 1024 * 1024;

// Equal texts take the same time to compare whatever their first difference.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Gathers every differing bit instead of stopping at the first; diff stays 0 only if all bytes
  // match.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

struct Target {
  std::string path;
  std::string token;  // the value of "token=" in the query, if any
};

// The request target's path and token; the query's other fields are passed over.
Target SplitTarget(std::string_view target) {
  Target t;
  const size_t q = target.find('?');
  t.path = std::string(target.substr(0, q));
  if (q == std::string_view::npos) return t;
  std::string_view query = target.substr(q + 1);
  // For "/socket?x=1&token=ab" the path is "/socket", x=1 is skipped and the token is "ab". A
  // repeated token takes the last value, and percent escapes are not decoded.
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    if (field.substr(0, 6) == "token=") t.token = std::string(field.substr(6));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return t;
}

}  // namespace

class WsSession;

// Apart from the atomics and what is set before the thread starts, this state is changed only by
// handlers on the server's thread.
struct LiveServer::Impl {
  LiveServer* owner;
  LiveServerSettings settings;
  const LiveTimeline& timeline;
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::set<std::string> hosts;  // the Host values a request may carry
  // Weak, so a session lives only as long as its pending reads and writes hold it; Publish removes
  // the expired entries.
  std::list<std::weak_ptr<WsSession>> sessions;
  std::shared_ptr<const LiveSnapshot> latest;
  int nextClient = 1;
  std::atomic<std::uint64_t> framesSent{0}, framesDropped{0}, bytesSent{0}, messagesDropped{0},
      refused{0};

  Impl(LiveServer* o, LiveServerSettings s, const LiveTimeline& t)
      : owner(o), settings(std::move(s)), timeline(t) {}
  void Accept();
  void Warn(std::string text) {
    // Runs on the server's thread while TakeWarnings may be called from another. Past 100 waiting
    // warnings, new ones are discarded until the list is taken.
    const std::lock_guard lock(owner->mutex_);
    if (owner->warnings_.size() < 100) owner->warnings_.push_back(std::move(text));
  }
};

// One page's socket: its reads go to the simulation's inbox, its writes are the newest
// snapshot (as a difference from the one it had) and the replies to its messages.
class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(LiveServer::Impl& server, tcp::socket socket, int id)
      : server_(server), ws_(std::move(socket)), id_(id) {}

  void Start(http::request<http::string_body> request) {
    // Longer messages are read and refused one by one; only a flood past this closes the socket.
    ws_.read_message_max(kMaxFrameBytes);
    // Bounds the handshake and ends connections whose peer has gone silent.
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // Set before Offer, which does nothing on a closed session. The page then gets the latest
      // snapshot at once, if there is one, without waiting for the next Publish.
      self->open_ = true;
      self->server_.owner->clients_++;
      self->server_.owner->everConnected_ = true;
      self->lastRefill_ = Clock::now();
      // Starts with a full allowance, the same cap that Admit keeps.
      self->tokens_ = 2 * self->server_.settings.messagesPerSecond;
      self->Offer(self->server_.latest);
      self->Read();
    });
  }

  ~WsSession() {
    // Counts down only for a session that never went through Close, which clears open_.
    if (open_) server_.owner->clients_--;
  }

  int Id() const { return id_; }

  // Keeps one waiting snapshot. If A is being written and B waits, C replaces B and B counts as
  // dropped. Skipping is harmless to the differences, because Write encodes against the last
  // snapshot it sent, not the last one offered.
  void Offer(std::shared_ptr<const LiveSnapshot> snapshot) {
    if (!open_ || !snapshot) return;
    if (pending_ && pending_ != snapshot) server_.framesDropped++;
    pending_ = std::move(snapshot);
    Write();
  }

  void Reply(std::string text) {
    if (!open_) return;
    // A page that reads too slowly loses its oldest replies first, which bounds the queue.
    if (replies_.size() >= server_.settings.maxReplies) replies_.pop_front();
    replies_.push_back(std::move(text));
    Write();
  }

 private:
  // One read at a time: the next starts only after Received is done with buffer_. The buffer is
  // cleared first because async_read appends to it. Each handler holds self, which keeps the
  // session alive between messages.
  void Read() {
    buffer_.clear();
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      self->Received();
      self->Read();
    });
  }

  // A token bucket holding at most two seconds' worth. At a rate of 50 it caps at 100, and a pause
  // of 0.1 s gives back 5; each admitted message costs 1.
  bool Admit() {
    const Clock::time_point now = Clock::now();
    const double rate = server_.settings.messagesPerSecond;
    tokens_ = std::min(2 * rate,
                       tokens_ + rate * std::chrono::duration<double>(now - lastRefill_).count());
    lastRefill_ = now;
    if (tokens_ >= 1) {
      tokens_ -= 1;
      return true;
    }
    return false;
  }

  void Received() {
    if (!Admit()) {
      server_.messagesDropped++;
      // One warning a second at most, with the count since the last.
      ++droppedSinceWarning_;
      if (Clock::now() - lastWarning_ > std::chrono::seconds(1)) {
        server_.Warn(fmt::format("page {} sends more than {:g} messages a second: {} dropped", id_,
                                 server_.settings.messagesPerSecond, droppedSinceWarning_));
        Reply(R"({"type":"error","text":"too many messages: dropped"})");
        lastWarning_ = Clock::now();
        droppedSinceWarning_ = 0;
      }
      return;
    }
    // Tested after Admit, so oversized and binary messages use up the allowance too.
    if (buffer_.size() > server_.settings.maxMessage) {
      Reply(fmt::format(R"({{"type":"error","text":"a message of more than {} bytes: dropped"}})",
                        server_.settings.maxMessage));
      return;
    }
    if (!ws_.got_text()) {
      Reply(R"({"type":"error","text":"binary messages are not read: send text"})");
      return;
    }
    // Carries the session's id, by which LiveServer::Reply finds the page again.
    LiveMessage m{id_, beast::buffers_to_string(buffer_.data()), Clock::now()};
    LiveServer& owner = *server_.owner;
    {
      const std::lock_guard lock(owner.mutex_);
      // With a full inbox the new message is dropped and only counted; the page gets no reply.
      if (owner.inbox_.size() >= server_.settings.maxInbox) {
        server_.messagesDropped++;
        return;
      }
      owner.inbox_.push_back(std::move(m));
    }
    // Notified after the lock is released, so the woken thread need not wait for it.
    owner.arrived_.notify_one();
  }

  // A websocket stream allows one write at a time, so writing_ turns away further calls; the
  // completion handler calls Write again until nothing waits. Replies go before frames.
  void Write() {
    if (writing_ || !open_) return;
    std::shared_ptr<std::string> text;
    if (!replies_.empty()) {
      text = std::make_shared<std::string>(std::move(replies_.front()));
      replies_.pop_front();
    } else if (pending_) {
      // Encoded only when the socket is free, against what this page was last sent; sent_ is null
      // for the first frame. Both marks move on before the write ends, which is fine because a
      // failed write closes the session.
      text = std::make_shared<std::string>(
          EncodeFrame(sent_.get(), *pending_, server_.timeline, timelineSent_));
      timelineSent_ = pending_->timelineEnd;
      sent_ = std::move(pending_);
      pending_.reset();
      server_.framesSent++;
    } else {
      return;
    }
    writing_ = true;
    ws_.text(true);
    // The handler holds text too, since the buffer must outlive the asynchronous write.
    ws_.async_write(net::buffer(*text),
                    [self = shared_from_this(), text](beast::error_code ec, size_t bytes) {
                      self->writing_ = false;
                      if (ec) return self->Close();
                      self->server_.bytesSent += bytes;
                      self->Write();
                    });
  }

  // Reads and writes can each fail and call this; the open_ test makes the second call do nothing,
  // so clients_ drops once. The socket itself goes when the last handler lets go of the session.
  void Close() {
    if (!open_) return;
    open_ = false;
    server_.owner->clients_--;
    pending_.reset();
    replies_.clear();
  }

  LiveServer::Impl& server_;
  websocket::stream<beast::tcp_stream> ws_;
  int id_;
  bool open_ = false;
  bool writing_ = false;
  beast::flat_buffer buffer_;
  // sent_ is the base of the next difference, pending_ the newest snapshot not yet encoded.
  std::shared_ptr<const LiveSnapshot> sent_, pending_;
  size_t timelineSent_ = 0;
  std::deque<std::string> replies_;
  double tokens_ = 0;
  Clock::time_point lastRefill_, lastWarning_;
  std::uint64_t droppedSinceWarning_ = 0;
};

// One HTTP connection: the page, or the upgrade to a page's socket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(LiveServer::Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)) {}

  void Start() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestBytes);
    parser_->body_limit(kMaxRequestBytes);
    // Not renewed later, so the 15 seconds cover reading the request and writing the answer. On a
    // timeout no handler is left and the session is freed.
    stream_.expires_after(std::chrono::seconds(15));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       if (!ec) self->Handle(self->parser_->release());
                     });
  }

 private:
  void Handle(http::request<http::string_body> req) {
    const Target target = SplitTarget(std::string_view(req.target().data(), req.target().size()));
    const std::string host(req[http::field::host]);
    const bool knownHost = server_.hosts.count(host) > 0;
    const bool token = SameSecret(target.token, server_.settings.token);
    if (websocket::is_upgrade(req)) {
      const std::string origin(req[http::field::origin]);
      if (!knownHost || !token || target.path != "/socket" || origin != "http://" + host) {
        server_.refused++;
        return Respond(req, http::status::forbidden, "text/plain", "forbidden\n");
      }
      // The websocket stream keeps its own timeouts, and the TCP stream's deadline must not run
      // beside them.
      stream_.expires_never();
      auto ws =
          std::make_shared<WsSession>(server_, stream_.release_socket(), server_.nextClient++);
      server_.sessions.push_back(ws);
      // Start's handler takes over ownership of the session; the list holds only a weak pointer.
      ws->Start(std::move(req));
      return;
    }
    if (!knownHost || !token) {
      server_.refused++;
      return Respond(req, http::status::forbidden, "text/plain", "forbidden\n");
    }
    constexpr std::string_view kIcons = "/icons/";
    // rfind from position 0 is a prefix test. The rest of the path is only a key into the images
    // held in memory, and an unknown key falls through to "not found".
    if (req.method() == http::verb::get && target.path.rfind(kIcons, 0) == 0) {
      const auto image = server_.settings.images.find(target.path.substr(kIcons.size()));
      if (image != server_.settings.images.end()) {
        return Respond(req, http::status::ok, image->second.type.c_str(), image->second.bytes);
      }
    }
    if (req.method() != http::verb::get || target.path != "/") {
      return Respond(req, http::status::not_found, "text/plain", "not found\n");
    }
    Respond(req, http::status::ok, "text/html; charset=utf-8", server_.settings.page);
  }

  // One answer per connection: keep_alive is off and the sending side is shut down after the
  // write. The handler holds res because the write reads from it until it completes.
  void Respond(const http::request<http::string_body>& req, http::status status, const char* type,
               const std::string& body) {
    auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, "no-store");
    // The page is ours alone: no other site may frame it or lend it scripts.
    res->set("Content-Security-Policy", "frame-ancestors 'none'");
    res->set("X-Frame-Options", "DENY");
    res->set("Referrer-Policy", "no-referrer");
    res->body() = body;
    res->keep_alive(false);
    res->prepare_payload();
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code, size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  LiveServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void LiveServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!ec) std::make_shared<HttpSession>(*this, std::move(socket))->Start();
    // Arms the next accept even after an error, so one failed connection does not end the
    // listening.
    if (acceptor.is_open()) Accept();
  });
}

LiveServer::LiveServer(LiveServerSettings settings, const LiveTimeline& timeline)
    : impl_(std::make_unique<Impl>(this, std::move(settings), timeline)) {
  Impl& s = *impl_;
  beast::error_code ec;
  const net::ip::address address = net::ip::make_address(s.settings.address, ec);
  if (ec) throw std::runtime_error(fmt::format("--listen {}: not an address", s.settings.address));
  const tcp::endpoint endpoint(address, s.settings.port);
  // Each step runs only if the one before left ec clear, so the message reports the first failure.
  // All throws come before the thread starts.
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", s.settings.address,
                                         s.settings.port, ec.message()));
  }
  // Read back from the socket, because with port 0 the system picks one; the host names below need
  // the real number.
  port_ = s.acceptor.local_endpoint().port();
  // A page reached by another name (a site that points its name at this address) is not ours.
  for (const std::string& name : {s.settings.address, std::string("localhost")}) {
    s.hosts.insert(fmt::format("{}:{}", name, port_));
  }
  // Browsers put an IPv6 address in brackets in the Host header, as in [::1]:8080.
  if (address.is_v6()) s.hosts.insert(fmt::format("[{}]:{}", s.settings.address, port_));
  // Must come before the thread starts: run returns at once when it has no work, and the pending
  // accept is that work.
  s.Accept();
  thread_ = std::thread([this] { impl_->ioc.run(); });
}

LiveServer::~LiveServer() {
  // The handlers use Impl, so the thread has to end before impl_ is destroyed.
  impl_->ioc.stop();
  if (thread_.joinable()) thread_.join();
}

// Returns without waiting for any page. Keeping latest also serves pages that connect between two
// frames.
void LiveServer::Publish(std::shared_ptr<const LiveSnapshot> snapshot) {
  net::post(impl_->ioc, [this, snapshot = std::move(snapshot)] {
    Impl& s = *impl_;
    s.latest = snapshot;
    for (auto it = s.sessions.begin(); it != s.sessions.end();) {
      if (auto session = it->lock()) {
        session->Offer(snapshot);
        ++it;
      } else {
        it = s.sessions.erase(it);
      }
    }
  });
}

// Ids are not reused, so at most one session matches and the text can be moved; a reply to a page
// that has gone is dropped.
void LiveServer::Reply(int client, std::string json) {
  net::post(impl_->ioc, [this, client, json = std::move(json)]() mutable {
    for (auto& weak : impl_->sessions) {
      if (auto session = weak.lock(); session && session->Id() == client) {
        session->Reply(std::move(json));
      }
    }
  });
}

std::vector<LiveMessage> LiveServer::TakeMessages() {
  const std::lock_guard lock(mutex_);
  std::vector<LiveMessage> out(std::make_move_iterator(inbox_.begin()),
                               std::make_move_iterator(inbox_.end()));
  inbox_.clear();
  return out;
}

// True if a message is waiting, even one that came before the call; false once the time is up with
// an empty inbox. The message stays there for TakeMessages.
bool LiveServer::WaitForMessage(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_until(lock, until, [this] { return !inbox_.empty(); });
}

LiveServerStats LiveServer::Stats() const {
  // Each counter is loaded on its own, so the figures need not belong to one instant.
  const Impl& s = *impl_;
  return {s.framesSent.load(), s.framesDropped.load(), s.bytesSent.load(), s.messagesDropped.load(),
          s.refused.load()};
}

std::vector<std::string> LiveServer::TakeWarnings() {
  const std::lock_guard lock(mutex_);
  return std::exchange(warnings_, {});
}

std::string MakeToken() {
  std::random_device random;  // the system's source, not a seeded generator
  std::string token;
  // Four 32-bit values of eight hex digits each give 32 characters; the zero padding keeps that
  // length fixed.
  for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", random());
  return token;
}

}  // namespace app
