/*
 * Implements ScriptedServer on cpp-httplib, with CPPHTTPLIB_OPENSSL_SUPPORT defined before the
 * include so that SSLServer is available. Impl owns the httplib server, the thread running it and
 * the bound port. Under one mutex it also holds the scripted answer and the list of requests seen.
 * start registers a single catch-all handler for GET, POST, PUT and DELETE, binds to a free
 * loopback port and listens on the worker thread. setAnswer and seen take the same mutex as the
 * handler, and the destructor stops the server and then joins the thread.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "api/scripted_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>

struct ScriptedServer::Impl
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    Answer answer;
    std::vector<Seen> seen;

    void start()
    {
        // One request per connection, so that stopping never waits on an idle keep-alive.
        server->set_keep_alive_max_count(1);
        const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
            // The answer is copied under the lock and used after the lock is released, so a long
            // delay never holds the mutex and setAnswer or seen can run in the meantime.
            Answer current;
            {
                std::lock_guard lock(mutex);
                Seen s{request.method, request.path, request.body, {}};
                for (const auto &[name, value] : request.headers) {
                    // Header names are lower-cased so that lookups such as "content-length" match
                    // whatever case the client sent.
                    std::string lower = name;
                    std::transform(lower.begin(), lower.end(), lower.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    s.headers.emplace(lower, value);
                }
                seen.push_back(std::move(s));
                current = answer;
            }
            if (current.delay.count() > 0)
                std::this_thread::sleep_for(current.delay);
            response.status = current.status;
            // With an empty body no content is set, so the response carries only the status.
            if (!current.body.empty())
                response.set_content(current.body, current.contentType.c_str());
        };
        server->Get(".*", handler);
        server->Post(".*", handler);
        server->Put(".*", handler);
        server->Delete(".*", handler);
        // bind_to_any_port returns the chosen port, or a value of 0 or less when no port could be
        // bound.
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("scripted server: no free port");
        // listen_after_bind blocks until stop is called, so it runs on its own thread.
        thread = std::thread([this] { server->listen_after_bind(); });
    }
};

std::string ScriptedServer::Seen::header(const std::string &name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ScriptedServer::ScriptedServer() : m_impl(std::make_unique<Impl>())
{
    m_impl->server = std::make_unique<httplib::Server>();
    m_impl->start();
}

ScriptedServer::ScriptedServer(X509 *certificate, EVP_PKEY *key) : m_impl(std::make_unique<Impl>())
{
    m_impl->server = std::make_unique<httplib::SSLServer>(certificate, key);
    if (!m_impl->server->is_valid())
        throw std::runtime_error("scripted server: TLS set-up failed");
    m_impl->start();
}

ScriptedServer::~ScriptedServer()
{
    // stop makes listen_after_bind return, and the join then waits for the thread before the Impl
    // the handler points into is destroyed.
    m_impl->server->stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

int ScriptedServer::port() const { return m_impl->port; }

void ScriptedServer::setAnswer(Answer answer)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->answer = std::move(answer);
}

std::vector<ScriptedServer::Seen> ScriptedServer::seen() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen;
}
