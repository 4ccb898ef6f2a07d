// The test HTTP server: one accept loop on a thread, one request per connection.
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace dm::test {
namespace {

std::string ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client gave up (e.g. the size cap); that is expected
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

HttpTestServer::HttpTestServer(Handler handler) : _handler(std::move(handler)) {
  _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_listenFd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listenFd, 16) != 0) {
    ::close(_listenFd);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  _port = ntohs(addr.sin_port);
  _thread = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer() {
  _stop = true;
  if (_thread.joinable()) _thread.join();
  std::lock_guard lock(_mutex);
  for (int fd : _hungFds) ::close(fd);
  ::close(_listenFd);
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::string HttpTestServer::LastTarget() const {
  std::lock_guard lock(_mutex);
  return _lastTarget;
}

void HttpTestServer::Serve() {
  while (!_stop) {
    pollfd pfd{_listenFd, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    HandleConnection(fd);
  }
}

void HttpTestServer::HandleConnection(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && !_stop) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  ++_requests;
  // "GET /path?query HTTP/1.1"
  std::string target;
  const size_t firstSpace = request.find(' ');
  if (firstSpace != std::string::npos) {
    const size_t secondSpace = request.find(' ', firstSpace + 1);
    target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  }
  {
    std::lock_guard lock(_mutex);
    _lastTarget = target;
  }
  const HttpReply reply = _handler(target.substr(0, target.find('?')));
  if (reply.hang) {
    std::lock_guard lock(_mutex);
    _hungFds.push_back(fd);  // closed when the server goes away
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  head += "Content-Type: application/json\r\nConnection: close\r\n";
  if (reply.sendContentLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "\r\n";
  SendAll(fd, head + reply.body);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace dm::test
