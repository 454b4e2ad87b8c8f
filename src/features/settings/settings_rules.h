#pragma once

#include "features/auth/auth_session.h"
#include "features/modules/module_models.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Rules of the company settings section that need no widget.

namespace settings_rules {

// The largest logo accepted: 3 MiB.
inline constexpr qint64 maxLogoBytes = 3'145'728;
bool logoSizeAccepted(qint64 bytes);

// MIME type of an image from its file name: jpg/jpeg, webp and gif by their ending, PNG otherwise.
QString mimeFromName(const QString &fileName);

// The file name kept for a chosen logo; "logo.png" when the chooser gave none.
QString logoFileName(const QString &chosenName);

// The logo block lays itself out as a column below this width.
inline constexpr int logoBlockNarrowBelow = 560;
bool logoBlockIsNarrow(int width);

// What travels with a profile update for a chosen logo; nothing when there are no bytes, since
// an empty encoded text means no logo.
std::optional<LogoUpload> logoUpload(const QByteArray &bytes, const QString &fileName, const QString &mimeType);

// A member of the session's company map in text form; empty without a company or member.
QString companyText(const std::optional<Json> &company, const char *key);

} // namespace settings_rules
