#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <stdexcept>

// A failed call to the service. Screens show it by its message.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          std::optional<QString> code = std::nullopt,
                          std::optional<nlohmann::ordered_json> body = std::nullopt);

    // The two fixed failures without an answer.
    static ApiException connectionFailed(); // "No se pudo conectar con el servidor."
    static ApiException tlsFailed();        // "Error SSL al conectar con el servidor."

    const char *what() const noexcept override { return m_what.c_str(); }

    QString message;
    std::optional<int> statusCode;
    std::optional<QString> code;
    std::optional<nlohmann::ordered_json> body;

private:
    std::string m_what;
};

// An answer body that is not valid UTF-8. Deliberately not an ApiException.
class InvalidUtf8Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
