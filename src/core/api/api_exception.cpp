/*
 * Builds ApiException values: the full constructor and the two fixed failures that arrive without
 * any answer from the service.
 */
#include "core/api/api_exception.h"

// m_what is built from the member this->message, not the parameter, because the parameter has
// already been moved from; what() returns m_what's buffer.
ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<QString> code,
                           std::optional<nlohmann::ordered_json> body)
    : message(std::move(message))
    , statusCode(statusCode)
    , code(std::move(code))
    , body(std::move(body))
    , m_what(this->message.toStdString())
{
}

ApiException ApiException::connectionFailed()
{
    return ApiException(QStringLiteral("No se pudo conectar con el servidor."));
}

ApiException ApiException::tlsFailed()
{
    return ApiException(QStringLiteral("Error SSL al conectar con el servidor."));
}
