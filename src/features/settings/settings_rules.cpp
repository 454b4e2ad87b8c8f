/*
 * Pure helpers for the company settings section: the logo size limit, the MIME type and file name
 * of a logo, the upload payload, the width at which the logo block turns narrow, and reading text
 * out of the company JSON.
 */
#include "features/settings/settings_rules.h"

using namespace Qt::StringLiterals;

namespace settings_rules {

bool logoSizeAccepted(qint64 bytes)
{
    // The limit itself passes: 3,145,728 bytes is accepted and 3,145,729 is not.
    return bytes <= maxLogoBytes;
}

QString mimeFromName(const QString &fileName)
{
    // The name is lower-cased first, so "LOGO.JPEG" and "a.WebP" still match their endings.
    const QString name = fileName.toLower();
    if (name.endsWith(u".jpg") || name.endsWith(u".jpeg"))
        return u"image/jpeg"_s;
    if (name.endsWith(u".webp"))
        return u"image/webp"_s;
    if (name.endsWith(u".gif"))
        return u"image/gif"_s;
    return u"image/png"_s;
}

QString logoFileName(const QString &chosenName)
{
    return chosenName.isEmpty() ? u"logo.png"_s : chosenName;
}

bool logoBlockIsNarrow(int width)
{
    return width < logoBlockNarrowBelow;
}

std::optional<LogoUpload> logoUpload(const QByteArray &bytes, const QString &fileName, const QString &mimeType)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing.
    return LogoUpload{QString::fromLatin1(bytes.toBase64()), fileName, mimeType};
}

QString companyText(const std::optional<Json> &company, const char *key)
{
    if (!company || !company->is_object())
        return {};
    const auto it = company->find(key);
    return it == company->end() ? QString() : json_read::text(*it);
}

} // namespace settings_rules
