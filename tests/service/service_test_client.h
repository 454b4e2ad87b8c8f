#pragma once

#include "pemo_service.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <memory>
#include <string>

using Json = nlohmann::ordered_json;

// A stand-in service on a free loopback port with its data in a temporary folder.
struct TestService
{
    explicit TestService(pemo::service::Options options = {});
    QTemporaryDir dir;
    std::unique_ptr<pemo::service::Service> service;
    pemo::service::Service *operator->() const { return service.get(); }
};

struct Reply
{
    int status = 0; // 0 when no answer arrived
    Json body;      // the decoded body; null when it was not JSON
    std::string raw;
    std::string contentType;
};

// Raw HTTP to the service, below its base path.
Reply call(const pemo::service::Service &service, const std::string &method, const std::string &path,
           const std::string &body = {}, const std::string &token = {});
Reply callJson(const pemo::service::Service &service, const std::string &method, const std::string &path,
               const Json &body, const std::string &token = {});

// Creates a verified account for the e-mail and logs it in; answers the bearer token.
std::string signIn(pemo::service::Service &service, const std::string &email, const std::string &company = "Empresa");
