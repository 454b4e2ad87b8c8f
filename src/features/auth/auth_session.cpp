// Placeholder until the session lands.
#include "features/auth/auth_session.h"

AuthSession::AuthSession(const QString &baseUrl) : m_client(std::make_unique<ApiClient>(baseUrl)) {}
AuthSession &AuthSession::instance() { static AuthSession s(QStringLiteral(PEMO_DEFAULT_API_URL)); return s; }
bool AuthSession::isLoggedIn() const { return m_client->accessToken() && !m_client->accessToken()->isEmpty(); }
