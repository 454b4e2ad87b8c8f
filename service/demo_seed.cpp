/*
 * Builds the demo company's starting data from the first business template: its modules as JSON,
 * then sample clients, dated events and payments. Each record is added only when the template
 * contains its module, and links between records (event to client, payment to event and client)
 * are written only when the target module is present too. Event dates fall in the current month,
 * clamped to its length. Creation times step back from the present one minute per record, so the
 * list order stays fixed. Everything is returned as JSON for the service to store.
 */
#include "demo_seed.h"

#include "core/platform/clock.h"
#include "features/modules/module_models.h"
#include "features/modules/module_store.h"

#include <QDate>
#include <QSet>

using namespace Qt::StringLiterals;

namespace pemo::service {

namespace {

// The client fields are plain UTF-8 text copied into record values as they are.
struct DemoClient { const char *name, *phone, *email, *address; };
// client is an index into kClients and day a day of the month; time, total and advance stay text
// because the records store them as text.
struct DemoEvent { int day; int client; const char *person, *location, *time, *package, *total, *advance, *status; };

constexpr DemoClient kClients[] = {
    {"Laura Méndez", "5512345678", "laura.mendez@example.com", "Av. Reforma 120, CDMX"},
    {"Jorge Ramírez", "5587654321", "jorge.ramirez@example.com", "Calle Hidalgo 45, Puebla"},
    {"Sofía Castillo", "5523456789", "sofia.castillo@example.com", "Blvd. Juárez 300, Querétaro"},
    {"Grupo Horizonte", "5534567890", "eventos@horizonte.example.com", "Insurgentes Sur 1500, CDMX"},
};

// Every client index here must be below the size of kClients, because it is used directly as an
// array index.
constexpr DemoEvent kEvents[] = {
    {3, 0, "Boda Laura y Andrés", "Jardín Las Palmas", "18:00", "Premium", "45000", "15000", "confirmado"},
    {8, 1, "XV años de Valeria", "Salón principal", "19:00", "Completo", "28000", "8000", "apartado"},
    {12, 3, "Cena de fin de proyecto", "Terraza", "20:30", "Básico", "16000", "5000", "confirmado"},
    {17, 2, "Bautizo de Mateo", "Salón principal", "13:00", "Completo", "22000", "6000", "cotizado"},
    {22, 3, "Congreso anual", "Salón principal", "09:00", "Personalizado", "60000", "20000", "apartado"},
    {27, 0, "Aniversario", "Jardín Las Palmas", "17:00", "Básico", "12000", "4000", "cotizado"},
};

// Gives a record whose createdAt is ageMinutes before now; for example, an age of 90 subtracts
// 5,400,000,000 microseconds. updatedAt is set equal to createdAt.
ModuleRecord makeRecord(const QString &id, const QString &moduleId, Json values, const QString &status, int ageMinutes)
{
    ModuleRecord record;
    record.id = id;
    record.moduleId = moduleId;
    record.values = std::move(values);
    record.status = status;
    // The cast to qint64 comes before the multiplication; 90 × 60 × 1,000,000 would not fit in an
    // int.
    const qint64 micros = Clock::nowMicros() - qint64(ageMinutes) * 60 * 1000 * 1000;
    record.createdAt = Timestamp::fromMicros(micros);
    record.updatedAt = record.createdAt;
    return record;
}

// The JSON values hold std::string, so Qt text is converted to UTF-8 before it is stored.
std::string utf8(const QString &text) { return text.toStdString(); }

} // namespace

DemoData buildDemoData()
{
    DemoData data;
    // Only the first template is used; any other templates are ignored.
    const QList<BusinessTemplate> templates = ModuleStore::templates();
    if (templates.isEmpty())
        return data;

    // moduleIds records which modules the template has, so the steps below can skip records whose
    // module is absent.
    QSet<QString> moduleIds;
    for (const BusinessModule &module : templates.first().modules) {
        data.modules.push_back(module.toJson());
        moduleIds.insert(module.id);
    }

    // Each of the three flags can be false independently, and each one decides both whether its
    // records are made and whether other records link to them.
    const bool hasClients = moduleIds.contains(u"clients_custom"_s);
    const bool hasDates = moduleIds.contains(u"dates"_s);
    const bool hasPayments = moduleIds.contains(u"payments_custom"_s);
    int age = 90; // minutes ago, one less per record so that the list order is stable

    if (hasClients) {
        for (int i = 0; i < int(std::size(kClients)); ++i) {
            const DemoClient &c = kClients[i];
            Json values = {{"name", c.name}, {"phone", c.phone}, {"email", c.email}, {"address", c.address}};
            // Ids run from demo_client_1 to demo_client_4, the same form the events build from
            // e.client + 1, so the links resolve.
            data.records.push_back(makeRecord(u"demo_client_%1"_s.arg(i + 1), u"clients_custom"_s, std::move(values),
                                              u"activo"_s, age--)
                                       .toJson());
        }
    }

    const QDate today = Clock::today();
    const int daysInMonth = today.daysInMonth();
    for (int i = 0; i < int(std::size(kEvents)); ++i) {
        const DemoEvent &e = kEvents[i];
        // std::min moves a day the month lacks to its last day; for example, day 31 in a 30-day
        // month becomes day 30.
        const QDate day(today.year(), today.month(), std::min(e.day, daysInMonth));
        // Dates are stored as yyyy-MM-dd text, shared by the event and its payment.
        const std::string date = utf8(day.toString(u"yyyy-MM-dd"_s));
        // Built even when the clients module is missing, but only written into values when
        // hasClients is true.
        const QString clientId = u"demo_client_%1"_s.arg(e.client + 1);
        const QString eventId = u"demo_date_%1"_s.arg(i + 1);
        if (hasDates) {
            Json values = Json::object();
            if (hasClients)
                values["client"] = utf8(clientId);
            values["person_name"] = e.person;
            // The phone comes from the client table even when no client records are made.
            values["phone"] = kClients[e.client].phone;
            values["location"] = e.location;
            values["date"] = date;
            values["time"] = e.time;
            values["package"] = e.package;
            values["total"] = e.total;
            values["advance"] = e.advance;
            // Each age-- makes this record one minute newer than the one before it, so the order
            // is clients, then each event followed by its payment.
            data.records.push_back(makeRecord(eventId, u"dates"_s, std::move(values), QString::fromUtf8(e.status), age--).toJson());
        }
        if (hasPayments) {
            Json values = Json::object();
            if (hasDates)
                values["event"] = utf8(eventId);
            if (hasClients)
                values["client"] = utf8(clientId);
            values["concept"] = std::string("Anticipo · ") + e.person;
            values["amount"] = e.advance;
            values["due_date"] = date;
            // Alternates the payment method by event index: even indexes get one method, odd
            // indexes the other.
            values["method"] = i % 2 == 0 ? "Transferencia" : "Efectivo";
            // Events before today count as paid; today's and later events stay pending.
            const bool paid = day < today;
            data.records.push_back(makeRecord(u"demo_payment_%1"_s.arg(i + 1), u"payments_custom"_s, std::move(values),
                                              paid ? u"pagado"_s : u"pendiente"_s, age--)
                                       .toJson());
        }
    }
    return data;
}

} // namespace pemo::service
