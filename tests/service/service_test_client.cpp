/*
 * Helpers that drive a pemo service over real HTTP in tests. TestService sends the service's data
 * to its own temporary folder and starts it. call sends one request below the fixed base path and
 * decodes the answer, and callJson serialises a JSON body for call. signIn chains account creation
 * and a login request to get a bearer token.
 */
#include "service_test_client.h"

#include <httplib.h>

TestService::TestService(pemo::service::Options options)
{
    // The caller's dataDir is always overwritten, so each TestService starts from the empty folder
    // it owns.
    options.dataDir = dir.path().toStdString();
    options.fastPasswordHashForTests = true;
    service = std::make_unique<pemo::service::Service>(options);
    service->start();
}

Reply call(const pemo::service::Service &service, const std::string &method, const std::string &path,
           const std::string &body, const std::string &token)
{
    httplib::Client client("127.0.0.1", service.port());
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    const std::string fullPath = "/wp-json/pemovadi/v1" + path;
    const char *type = "application/json; charset=utf-8";
    // Any method other than POST, PUT, DELETE or PATCH, lowercase spellings included, falls
    // through to GET.
    const httplib::Result result = [&] {
        if (method == "POST")
            return client.Post(fullPath, headers, body, type);
        if (method == "PUT")
            return client.Put(fullPath, headers, body, type);
        if (method == "DELETE")
            return client.Delete(fullPath, headers);
        if (method == "PATCH")
            return client.Patch(fullPath, headers, body, type);
        return client.Get(fullPath, headers);
    }();
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.raw = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    // Parsing without exceptions marks non-JSON text as discarded, and that is stored as null so
    // callers can test the body with is_null or is_object.
    reply.body = Json::parse(result->body, nullptr, false);
    if (reply.body.is_discarded())
        reply.body = nullptr;
    return reply;
}

Reply callJson(const pemo::service::Service &service, const std::string &method, const std::string &path,
               const Json &body, const std::string &token)
{
    return call(service, method, path, body.dump(), token);
}

std::string signIn(pemo::service::Service &service, const std::string &email, const std::string &company)
{
    service.createVerifiedAccount({email, "secreto123", "Persona de prueba", company, "Otro"});
    const Reply reply = callJson(service, "POST", "/auth/login", {{"email", email}, {"password", "secreto123"}});
    // Any non-200 status or non-object body yields an empty string instead of an error.
    if (reply.status != 200 || !reply.body.is_object())
        return {};
    return reply.body.value("access_token", std::string());
}
