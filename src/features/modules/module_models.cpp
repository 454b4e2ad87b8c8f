/*
 * Implements the module data model and its JSON mapping. Timestamp holds a QDateTime to the
 * millisecond plus a separate 0..999 microsecond remainder, and the json_read converters read
 * loosely typed JSON values without throwing. Each model's fromJson accepts several spellings of
 * each key through firstOf and fills defaults for missing or null members, while toJson writes
 * each member under both its camelCase and snake_case name. Lists inside a module are read by
 * readList, which drops entries with no id.
 */
#include "features/modules/module_models.h"

#include "core/platform/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Timestamp

Timestamp Timestamp::now()
{
    return fromMicros(Clock::nowMicros());
}

Timestamp Timestamp::fromMicros(qint64 microsSinceEpoch, Qt::TimeSpec timeSpec)
{
    // Floor division, so that instants before 1970 keep a sub-millisecond part in 0..999.
    qint64 millis = microsSinceEpoch / 1000;
    qint64 rest = microsSinceEpoch % 1000;
    // Example: −1 µs gives millis 0 and rest −1, corrected to millis −1 and rest 999, one
    // microsecond before the epoch.
    if (rest < 0) {
        rest += 1000;
        --millis;
    }
    return {QDateTime::fromMSecsSinceEpoch(millis, timeSpec), int(rest)};
}

qint64 Timestamp::toMicros() const
{
    // Inverse of fromMicros: the millisecond instant times 1000, plus the remainder.
    return dateTime.toMSecsSinceEpoch() * 1000 + subMillisecond;
}

std::optional<Timestamp> Timestamp::parse(const QString &text)
{
    // Accepts a date with a 4- to 6-digit signed year, optionally followed by T or a space and
    // HH:mm. After that may come seconds, a fraction after . or , and a zone of Z, ±hh, ±hhmm or
    // ±hh:mm; surrounding spaces are allowed.
    static const QRegularExpression pattern(
        uR"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"_s);
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // Captured fields are digits only, so the QDate and QTime validity checks catch out-of-range
    // values such as month 13 or hour 25.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micros = 0;
    if (m.hasCaptured(4)) {
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        if (m.hasCaptured(7))
            micros = m.captured(7).left(6).leftJustified(6, u'0').toInt();
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    QDateTime dateTime;
    // No zone means local time; Z in either case means UTC.
    if (zone.isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else if (zone.compare(u"z"_s, Qt::CaseInsensitive) == 0) {
        dateTime = QDateTime(date, time, Qt::UTC);
    } else {
        // An offset names an instant; it is kept as that instant in UTC.
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        const QString digits = zone.mid(1).remove(u':');
        // Example: "+05:30" becomes digits "0530", so 5 × 60 + 30 = 330 minutes; "-03" gives −180.
        const int offsetMinutes = digits.left(2).toInt() * 60 + (digits.size() > 2 ? digits.mid(2, 2).toInt() : 0);
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC, sign * offsetMinutes * 60).toUTC();
    }
    if (!dateTime.isValid())
        return std::nullopt;
    Timestamp result;
    // Whole milliseconds of the fraction go into dateTime and the rest into subMillisecond: 123456
    // µs adds 123 ms and keeps 456.
    result.dateTime = dateTime.addMSecs(micros / 1000);
    result.subMillisecond = micros % 1000;
    return result;
}

QString Timestamp::toIsoString() const
{
    QString out = dateTime.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
    // A non-zero remainder extends the milliseconds to microseconds, e.g. ".123" plus 45 gives
    // ".123045"; a zero remainder keeps three fraction digits.
    if (subMillisecond != 0)
        out += QString::number(subMillisecond).rightJustified(3, u'0');
    if (isUtc())
        out += u'Z';
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lenient converters

namespace json_read {

// Never throws: null gives an empty text, a string its content, and anything else its JSON text,
// e.g. 42 gives "42" and true gives "true".
QString text(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

int asInt(const Json &value)
{
    if (value.is_number_integer()) {
        const auto n = value.get<qint64>();
        // Integers outside the int range give 0 rather than wrapping.
        return (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) ? int(n) : 0;
    }
    if (value.is_number_unsigned() || value.is_number_float())
        return 0;
    // Values that are not JSON numbers count only when their trimmed text is a plain signed
    // integer. So "12" gives 12, while "12.5", "abc" and an empty text give 0; toInt's ok flag
    // also maps overflow to 0.
    static const QRegularExpression integer(uR"(^[+-]?\d+$)"_s);
    const QString t = text(value).trimmed();
    if (!integer.match(t).hasMatch())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : 0;
}

bool asBool(const Json &value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Any non-zero number is true.
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString t = text(value).trimmed().toLower();
        if (t == u"1" || t == u"true" || t == u"yes" || t == u"si" || t == u"sí")
            return true;
        if (t == u"0" || t == u"false" || t == u"no")
            return false;
    }
    // Unrecognised strings, null, arrays and objects give the caller's fallback.
    return fallback;
}

std::optional<QString> nullIfEmpty(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString t = text(value).trimmed();
    // The literal text "null" is treated like a missing value.
    if (t.isEmpty() || t == u"null")
        return std::nullopt;
    return t;
}

const Json &firstOf(const Json &object, std::initializer_list<const char *> keys)
{
    // This is returned by reference when no key matches, so it lives as a function-local static;
    // callers see a null Json.
    static const Json none;
    if (!object.is_object())
        return none;
    for (const char *key : keys) {
        const auto it = object.find(key);
        // A key present with a null value is skipped in favour of the next key.
        if (it != object.end() && !it->is_null())
            return *it;
    }
    return none;
}

} // namespace json_read

namespace {

using namespace json_read;

QString textOr(const Json &object, std::initializer_list<const char *> keys, const QString &fallback)
{
    const Json &value = firstOf(object, keys);
    // Only a missing or null member falls back; an empty string is kept as it is.
    return value.is_null() ? fallback : text(value);
}

Json optionalText(const std::optional<QString> &value)
{
    // An absent optional is written as JSON null.
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json str(const QString &value)
{
    return value.toStdString();
}

// Reads the array under key with fromJson, skipping non-objects and elements with an empty id.
template<typename T>
QList<T> readList(const Json &object, const char *key)
{
    QList<T> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const Json &element : *it) {
        if (!element.is_object())
            continue;
        T item = T::fromJson(element);
        // Entries whose id reads empty are dropped, such as an object with neither id nor any of
        // its alternative keys.
        if (!item.id.isEmpty())
            out.append(std::move(item));
    }
    return out;
}

template<typename T>
Json writeList(const QList<T> &items)
{
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

Timestamp readTimestamp(const Json &object, std::initializer_list<const char *> keys)
{
    const Json &value = firstOf(object, keys);
    if (!value.is_null())
        if (auto parsed = Timestamp::parse(text(value)))
            return *parsed;
    // A missing, null or unparseable timestamp becomes the current time, so two reads of the same
    // JSON can differ.
    return Timestamp::now();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FieldTypes

namespace {
struct FieldTypeEntry
{
    QString key;
    QString label;
};

const QList<FieldTypeEntry> &fieldTypeCatalogue()
{
    // Order here is the order FieldTypes::all returns; each key pairs with its shown label.
    static const QList<FieldTypeEntry> catalogue{
        {u"texto"_s, u"Texto"_s},        {u"numero"_s, u"Número"_s},
        {u"telefono"_s, u"Teléfono"_s},  {u"correo"_s, u"Correo"_s},
        {u"fecha"_s, u"Fecha"_s},        {u"hora"_s, u"Hora"_s},
        {u"moneda"_s, u"Moneda"_s},      {u"si_no"_s, u"Sí / No"_s},
        {u"lista"_s, u"Lista de opciones"_s}, {u"ubicacion"_s, u"Ubicación"_s},
        {u"relacion"_s, u"Conexión"_s},  {u"nota"_s, u"Nota larga"_s},
    };
    return catalogue;
}
} // namespace

const QStringList &FieldTypes::all()
{
    // Built once from the catalogue on the first call.
    static const QStringList keys = [] {
        QStringList out;
        for (const auto &entry : fieldTypeCatalogue())
            out.append(entry.key);
        return out;
    }();
    return keys;
}

QString FieldTypes::label(const QString &key)
{
    for (const auto &entry : fieldTypeCatalogue())
        if (entry.key == key)
            return entry.label;
    // Unknown keys get the label of "texto".
    return u"Texto"_s;
}

// ---------------------------------------------------------------------------------------------
// ModuleField

Json ModuleField::toJson() const
{
    Json optionsJson = Json::array();
    for (const QString &option : options)
        optionsJson.push_back(option.toStdString());
    // Each member is written under both spellings, either of which fromJson accepts; name also
    // goes out as "label".
    return Json{
        {"id", str(id)},
        {"field_key", str(id)},
        {"name", str(name)},
        {"label", str(name)},
        {"type", str(type)},
        {"field_type", str(type)},
        {"required", required},
        {"showInList", showInList},
        {"show_in_list", showInList},
        {"showInCalendar", showInCalendar},
        {"show_in_calendar", showInCalendar},
        {"order", order},
        {"sort_order", order},
        {"options", optionsJson},
        {"relationModuleId", optionalText(relationModuleId)},
        {"relation_module_key", optionalText(relationModuleId)},
        {"relationDisplayFieldId", optionalText(relationDisplayFieldId)},
        {"relation_display_field_key", optionalText(relationDisplayFieldId)},
        {"isShared", isShared},
        {"is_shared", isShared},
        {"sharedKey", optionalText(sharedKey)},
        {"shared_key", optionalText(sharedKey)},
    };
}

ModuleField ModuleField::fromJson(const Json &json)
{
    ModuleField f;
    // No id key leaves the id empty, which makes readList drop the field.
    f.id = textOr(json, {"id", "field_key", "fieldId"}, {});
    f.name = textOr(json, {"name", "label"}, u"Campo"_s);
    f.type = textOr(json, {"type", "field_type"}, u"texto"_s);
    f.required = asBool(firstOf(json, {"required", "is_required"}), false);
    // A missing showInList defaults to true; required, showInCalendar and isShared default to
    // false.
    f.showInList = asBool(firstOf(json, {"showInList", "show_in_list"}), true);
    f.showInCalendar = asBool(firstOf(json, {"showInCalendar", "show_in_calendar"}), false);
    f.order = asInt(firstOf(json, {"order", "sort_order"}));
    if (const auto it = json.find("options"); it != json.end() && it->is_array())
        for (const Json &option : *it)
            f.options.append(text(option));
    f.relationModuleId = nullIfEmpty(firstOf(json, {"relationModuleId", "relation_module_key", "relation_module_id"}));
    f.relationDisplayFieldId = nullIfEmpty(
        firstOf(json, {"relationDisplayFieldId", "relation_display_field_key", "relation_display_field_id"}));
    f.isShared = asBool(firstOf(json, {"isShared", "is_shared"}), false);
    f.sharedKey = nullIfEmpty(firstOf(json, {"sharedKey", "shared_key"}));
    return f;
}

// ---------------------------------------------------------------------------------------------
// ModuleStatus

QList<ModuleStatus> ModuleStatus::defaults()
{
    // Exactly one default status, "pendiente", which ModuleRecord::fromJson also uses for a
    // missing status.
    return {
        {u"pendiente"_s, u"Pendiente"_s, u"#64748B"_s, 1, true},
        {u"en_proceso"_s, u"En proceso"_s, u"#3157D5"_s, 2, false},
        {u"completado"_s, u"Completado"_s, u"#0F8A61"_s, 3, false},
        {u"cancelado"_s, u"Cancelado"_s, u"#D14343"_s, 4, false},
    };
}

Json ModuleStatus::toJson() const
{
    return Json{
        {"id", str(id)},     {"status_key", str(id)},  {"name", str(name)},
        {"color", str(color)}, {"color_hex", str(color)}, {"order", order},
        {"sort_order", order}, {"isDefault", isDefault},   {"is_default", isDefault},
    };
}

ModuleStatus ModuleStatus::fromJson(const Json &json)
{
    ModuleStatus s;
    s.id = textOr(json, {"id", "status_key"}, {});
    s.name = textOr(json, {"name", "label"}, u"Estado"_s);
    s.color = textOr(json, {"color", "color_hex"}, u"#3157D5"_s);
    s.order = asInt(firstOf(json, {"order", "sort_order"}));
    s.isDefault = asBool(firstOf(json, {"isDefault", "is_default"}), false);
    return s;
}

// ---------------------------------------------------------------------------------------------
// ModuleAutomation

Json ModuleAutomation::toJson() const
{
    return Json{
        {"id", str(id)},
        {"automation_key", str(id)},
        {"name", str(name)},
        {"trigger", str(trigger)},
        {"action", str(action)},
        {"targetModuleId", optionalText(targetModuleId)},
        {"target_module_key", optionalText(targetModuleId)},
        {"targetStatusId", optionalText(targetStatusId)},
        {"target_status_key", optionalText(targetStatusId)},
        {"enabled", enabled},
        {"order", order},
        {"sort_order", order},
    };
}

ModuleAutomation ModuleAutomation::fromJson(const Json &json)
{
    ModuleAutomation a;
    a.id = textOr(json, {"id", "automation_key"}, {});
    a.name = textOr(json, {"name"}, u"Automatización"_s);
    a.trigger = textOr(json, {"trigger"}, u"record_created"_s);
    a.action = textOr(json, {"action"}, u"create_record"_s);
    a.targetModuleId = nullIfEmpty(firstOf(json, {"targetModuleId", "target_module_key"}));
    a.targetStatusId = nullIfEmpty(firstOf(json, {"targetStatusId", "target_status_key"}));
    a.enabled = asBool(firstOf(json, {"enabled"}), true);
    a.order = asInt(firstOf(json, {"order", "sort_order"}));
    return a;
}

// ---------------------------------------------------------------------------------------------
// BusinessModule

ModuleStatus BusinessModule::defaultStatus() const
{
    // Chooses the first status flagged default, else the first status, else the built-in
    // "pendiente".
    for (const ModuleStatus &status : statuses)
        if (status.isDefault)
            return status;
    if (!statuses.isEmpty())
        return statuses.first();
    return ModuleStatus::defaults().first();
}

Json BusinessModule::toJson() const
{
    return Json{
        {"id", str(id)},
        {"module_key", str(id)},
        {"name", str(name)},
        {"description", str(description)},
        {"icon", str(icon)},
        {"enabled", enabled},
        {"order", order},
        {"sort_order", order},
        {"fields", writeList(fields)},
        {"statuses", writeList(statuses)},
        {"automations", writeList(automations)},
    };
}

BusinessModule BusinessModule::fromJson(const Json &json)
{
    BusinessModule m;
    m.statuses = readList<ModuleStatus>(json, "statuses");
    m.id = textOr(json, {"id", "module_key", "moduleId"}, {});
    m.name = textOr(json, {"name", "title"}, u"Módulo"_s);
    m.description = textOr(json, {"description"}, {});
    m.icon = textOr(json, {"icon"}, u"view_module"_s);
    // Modules count as enabled unless the JSON says otherwise.
    m.enabled = asBool(firstOf(json, {"enabled"}), true);
    m.order = asInt(firstOf(json, {"order", "sort_order"}));
    m.fields = readList<ModuleField>(json, "fields");
    // A module always ends up with at least one status: an empty or missing statuses list is
    // replaced by the four defaults.
    if (m.statuses.isEmpty())
        m.statuses = ModuleStatus::defaults();
    m.automations = readList<ModuleAutomation>(json, "automations");
    return m;
}

// ---------------------------------------------------------------------------------------------
// ModuleRecord

Json ModuleRecord::toJson() const
{
    const std::string created = createdAt.toIsoString().toStdString();
    const std::string updated = updatedAt.toIsoString().toStdString();
    // A non-object values member is written as an empty object; both timestamps go out as ISO
    // text, which Timestamp::parse reads back.
    return Json{
        {"id", str(id)},
        {"record_key", str(id)},
        {"moduleId", str(moduleId)},
        {"module_id", str(moduleId)},
        {"module_key", str(moduleId)},
        {"values", values.is_object() ? values : Json::object()},
        {"status", str(status)},
        {"createdAt", created},
        {"created_at", created},
        {"updatedAt", updated},
        {"updated_at", updated},
    };
}

ModuleRecord ModuleRecord::fromJson(const Json &json)
{
    ModuleRecord r;
    r.id = textOr(json, {"id", "record_key", "recordId"}, {});
    r.moduleId = textOr(json, {"moduleId", "module_id", "module_key"}, {});
    // values is copied only when it is an object; otherwise it is left untouched.
    if (const auto it = json.find("values"); it != json.end() && it->is_object())
        r.values = *it;
    r.status = textOr(json, {"status"}, u"pendiente"_s);
    r.createdAt = readTimestamp(json, {"createdAt", "created_at"});
    r.updatedAt = readTimestamp(json, {"updatedAt", "updated_at"});
    return r;
}
