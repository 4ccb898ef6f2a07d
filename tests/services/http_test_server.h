// A tiny HTTP/1.1 server on 127.0.0.1 for exercising the remote-config client against real sockets.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dm::test {

struct HttpReply {
  int status = 200;
  std::string body;
  bool sendContentLength = true;  // false: the body ends when the connection closes
  bool hang = false;              // read the request, then never answer
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpReply(const std::string& path)>;

  explicit HttpTestServer(Handler handler);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return _port; }
  std::string Url(const std::string& path) const;
  int RequestCount() const { return _requests.load(); }
  // The request target of the last request (path and query).
  std::string LastTarget() const;

 private:
  void Serve();
  void HandleConnection(int fd);

  Handler _handler;
  int _listenFd = -1;
  int _port = 0;
  std::atomic<bool> _stop{false};
  std::atomic<int> _requests{0};
  mutable std::mutex _mutex;
  std::string _lastTarget;
  std::vector<int> _hungFds;
  std::thread _thread;
};

}  // namespace dm::test
