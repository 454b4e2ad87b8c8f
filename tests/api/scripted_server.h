#pragma once

#include <openssl/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A loopback HTTP(S) server on its own thread that answers every request with the answer it was
// given and remembers what it received. For tests of the client side.
class ScriptedServer
{
public:
    struct Answer
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // Held back this long before answering, once the request has been read.
        std::chrono::milliseconds delay{0};
    };

    struct Seen
    {
        std::string method;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers; // names in lower case

        bool hasHeader(const std::string &name) const { return headers.count(name) > 0; }
        std::string header(const std::string &name) const;
    };

    // Plain HTTP on 127.0.0.1.
    ScriptedServer();
    // HTTPS on 127.0.0.1 with the given certificate and key (not taken over).
    ScriptedServer(X509 *certificate, EVP_PKEY *key);
    ~ScriptedServer();

    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    int port() const;
    void setAnswer(Answer answer);
    std::vector<Seen> seen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
