#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <compare>
#include <optional>

using Json = nlohmann::ordered_json;

// A date-time to the microsecond. QDateTime stops at the millisecond, so the three digits below
// it travel beside it. Local unless it was read with a zone designator, in which case it is UTC
// and is written back with "Z".
struct Timestamp
{
    QDateTime dateTime;    // to the millisecond; Qt::LocalTime or Qt::UTC
    int subMillisecond = 0; // 0..999 microseconds

    static Timestamp now();
    static Timestamp fromMicros(qint64 microsSinceEpoch, Qt::TimeSpec timeSpec = Qt::LocalTime);
    // ISO 8601 date or date-time; a space may stand for "T"; fraction and zone are optional.
    static std::optional<Timestamp> parse(const QString &text);

    qint64 toMicros() const;
    bool isUtc() const { return dateTime.timeSpec() == Qt::UTC; }
    // YYYY-MM-DDTHH:MM:SS.mmm, three more digits when there are microseconds, "Z" when UTC.
    QString toIsoString() const;

    friend bool operator==(const Timestamp &a, const Timestamp &b)
    {
        return a.toMicros() == b.toMicros() && a.isUtc() == b.isUtc();
    }
    friend std::strong_ordering operator<=>(const Timestamp &a, const Timestamp &b)
    {
        return a.toMicros() <=> b.toMicros();
    }
};

struct FieldTypes
{
    // The twelve type keys in catalogue order.
    static const QStringList &all();
    // Display label of a key; "Texto" for any key outside the catalogue.
    static QString label(const QString &key);
};

struct ModuleField
{
    QString id;
    QString name;
    QString type;
    bool required = false;
    bool showInList = true;
    bool showInCalendar = false;
    int order = 0;
    QStringList options;
    std::optional<QString> relationModuleId;
    std::optional<QString> relationDisplayFieldId;
    bool isShared = false;
    std::optional<QString> sharedKey;

    Json toJson() const;
    static ModuleField fromJson(const Json &json);
    friend bool operator==(const ModuleField &, const ModuleField &) = default;
};

struct ModuleStatus
{
    QString id;
    QString name;
    QString color;
    int order = 0;
    bool isDefault = false;

    // The four built-in statuses, a new list on every call.
    static QList<ModuleStatus> defaults();

    Json toJson() const;
    static ModuleStatus fromJson(const Json &json);
    friend bool operator==(const ModuleStatus &, const ModuleStatus &) = default;
};

struct ModuleAutomation
{
    QString id;
    QString name;
    QString trigger = QStringLiteral("record_created");
    QString action = QStringLiteral("create_record");
    std::optional<QString> targetModuleId;
    std::optional<QString> targetStatusId;
    bool enabled = true;
    int order = 0;

    Json toJson() const;
    static ModuleAutomation fromJson(const Json &json);
    friend bool operator==(const ModuleAutomation &, const ModuleAutomation &) = default;
};

struct BusinessModule
{
    QString id;
    QString name;
    QString description;
    QString icon = QStringLiteral("view_module");
    bool enabled = true;
    int order = 0;
    QList<ModuleField> fields;
    QList<ModuleStatus> statuses = ModuleStatus::defaults();
    QList<ModuleAutomation> automations;

    // First status marked default, else the first status, else the built-in "pendiente".
    ModuleStatus defaultStatus() const;

    Json toJson() const;
    static BusinessModule fromJson(const Json &json);
    friend bool operator==(const BusinessModule &, const BusinessModule &) = default;
};

struct ModuleRecord
{
    QString id;
    QString moduleId;
    Json values = Json::object(); // always an object, keyed by ModuleField::id
    QString status = QStringLiteral("pendiente");
    Timestamp createdAt;
    Timestamp updatedAt;

    Json toJson() const;
    static ModuleRecord fromJson(const Json &json);
    friend bool operator==(const ModuleRecord &, const ModuleRecord &) = default;
};

struct BusinessTemplate
{
    QString name;
    QString description;
    QList<BusinessModule> modules;
};

// The lenient converters of the readers, shared with the store and the screens that read JSON.
namespace json_read {
// Plain text form of a value: a text as it is, a number as its decimal text, null as "".
QString text(const Json &value);
// Integer as it is; otherwise the text form parsed as an optional sign and digits; else 0.
int asInt(const Json &value);
// Boolean as it is; a number is true unless 0; texts 1/true/yes/si/sí and 0/false/no; else fallback.
bool asBool(const Json &value, bool fallback = false);
// No value for null, blank texts and the text "null"; else the trimmed text.
std::optional<QString> nullIfEmpty(const Json &value);
// The first of the keys whose value is present and not null; a null json when none is.
const Json &firstOf(const Json &object, std::initializer_list<const char *> keys);
} // namespace json_read
