// The five business templates. Every call builds new objects; nothing here is cached, so a caller
// may change what it gets without touching the next caller's copy.
#include "features/modules/module_store.h"

using namespace Qt::StringLiterals;

namespace {

// Bit flags combined with |, as in Required | Calendar; Plain means no flags.
enum FieldFlag : unsigned { Plain = 0, Required = 1u << 0, Calendar = 1u << 1 };

// Maps each flag bit to its bool. showInList is on for every field built here, and order is left
// for module() to number.
ModuleField field(const QString &id, const QString &name, const QString &type, unsigned flags = Plain,
                  const QStringList &options = {})
{
    ModuleField f;
    f.id = id;
    f.name = name;
    f.type = type;
    f.required = (flags & Required) != 0;
    f.showInList = true;
    f.showInCalendar = (flags & Calendar) != 0;
    f.options = options;
    return f;
}

// A choice field of type lista whose options are the given strings.
ModuleField list(const QString &id, const QString &name, const QStringList &options, unsigned flags = Plain)
{
    return field(id, name, u"lista"_s, flags, options);
}

// A connection to a record of `moduleId`, shown by that record's `displayFieldId`.
ModuleField relation(const QString &id, const QString &name, const QString &moduleId,
                     const QString &displayFieldId, unsigned flags = Plain)
{
    // Relation fields carry type relacion plus a target module id and display field id. Nothing
    // here checks these against the modules built in this file, so renaming a module or field id
    // means updating every relation and automation that names it.
    ModuleField f = field(id, name, u"relacion"_s, flags);
    f.relationModuleId = moduleId;
    f.relationDisplayFieldId = displayFieldId;
    return f;
}

// Takes the field by value and returns it changed, so it can wrap a field(...) call inline; it
// marks the field shared under sharedKey.
ModuleField shared(ModuleField f, const QString &sharedKey)
{
    f.isShared = true;
    f.sharedKey = sharedKey;
    return f;
}

// A bool-backed enum so a call site reads Default rather than true; only Default sets isDefault.
enum StatusFlag : bool { Other = false, Default = true };

ModuleStatus status(const QString &id, const QString &name, const QString &color, StatusFlag flag = Other)
{
    ModuleStatus s;
    s.id = id;
    s.name = name;
    s.color = color;
    // Every explicit status list in this file marks exactly one entry, its first, as Default.
    s.isDefault = flag == Default;
    return s;
}

// Enabled, fired when a record is created, creating one record in `targetModuleId`.
ModuleAutomation automation(const QString &id, const QString &name, const QString &targetModuleId,
                            const QString &targetStatusId)
{
    ModuleAutomation a;
    a.id = id;
    a.name = name;
    // Trigger and action are fixed strings; callers choose only the target module and the status
    // its new record starts in.
    a.trigger = u"record_created"_s;
    a.action = u"create_record"_s;
    a.targetModuleId = targetModuleId;
    a.targetStatusId = targetStatusId;
    a.enabled = true;
    return a;
}

// Fields, statuses and automations are numbered 1, 2, 3, … in the order they are given.
BusinessModule module(const QString &id, const QString &name, const QString &icon, const QString &description,
                      int order, QList<ModuleField> fields, QList<ModuleStatus> statuses = ModuleStatus::defaults(),
                      QList<ModuleAutomation> automations = {})
{
    // Positions become 1-based orders, so a module with five fields numbers them 1 to 5, and
    // reordering entries in a template changes their order values. Statuses from
    // ModuleStatus::defaults() are renumbered the same way. The module's own order comes from the
    // caller instead.
    for (qsizetype i = 0; i < fields.size(); ++i)
        fields[i].order = int(i + 1);
    for (qsizetype i = 0; i < statuses.size(); ++i)
        statuses[i].order = int(i + 1);
    for (qsizetype i = 0; i < automations.size(); ++i)
        automations[i].order = int(i + 1);

    BusinessModule m;
    m.id = id;
    m.name = name;
    m.description = description;
    m.icon = icon;
    m.enabled = true;
    m.order = order;
    m.fields = std::move(fields);
    m.statuses = std::move(statuses);
    m.automations = std::move(automations);
    return m;
}

const QStringList &paymentMethods()
{
    // Built once on first use and returned by reference; each payment-method field stores it as
    // its options.
    static const QStringList methods{u"Efectivo"_s, u"Transferencia"_s, u"Tarjeta"_s, u"Otro"_s};
    return methods;
}

// ---------------------------------------------------------------------------------------------
// Modules shared by several templates

BusinessModule clientsModule()
{
    // Order 1 in every template that includes it. Name and phone are marked shared under
    // cliente_nombre and telefono, and activo is the starting status.
    return module(u"clients_custom"_s, u"Clientes"_s, u"people"_s,
                  u"Base de clientes reutilizable para conectar pagos, fechas, servicios o proyectos."_s, 1,
                  {
                      shared(field(u"name"_s, u"Nombre"_s, u"texto"_s, Required), u"cliente_nombre"_s),
                      shared(field(u"phone"_s, u"Número"_s, u"telefono"_s), u"telefono"_s),
                      field(u"email"_s, u"Correo"_s, u"correo"_s),
                      field(u"address"_s, u"Ubicación / dirección"_s, u"ubicacion"_s),
                      field(u"notes"_s, u"Notas"_s, u"nota"_s),
                  },
                  {
                      status(u"activo"_s, u"Activo"_s, u"#0F8A61"_s, Default),
                      status(u"prospecto"_s, u"Prospecto"_s, u"#3157D5"_s),
                      status(u"inactivo"_s, u"Inactivo"_s, u"#64748B"_s),
                  });
}

BusinessModule paymentsSimple(int order)
{
    // Payments for templates without a fuller payments module. It uses the same id payments_custom
    // as the events template's payments module, and it takes its order as a parameter because it
    // sits third or fourth depending on the template.
    return module(u"payments_custom"_s, u"Pagos"_s, u"payments"_s,
                  u"Control de pagos pendientes, parciales y pagados."_s, order,
                  {
                      field(u"concept"_s, u"Concepto"_s, u"texto"_s, Required),
                      field(u"amount"_s, u"Monto"_s, u"moneda"_s, Required),
                      field(u"due_date"_s, u"Fecha límite"_s, u"fecha"_s, Calendar),
                      list(u"method"_s, u"Método"_s, paymentMethods()),
                  },
                  {
                      status(u"pendiente"_s, u"Pendiente"_s, u"#B7791F"_s, Default),
                      status(u"pagado"_s, u"Pagado"_s, u"#0F8A61"_s),
                      status(u"vencido"_s, u"Vencido"_s, u"#D14343"_s),
                  });
}

// ---------------------------------------------------------------------------------------------
// 1. Events and reservations

BusinessTemplate eventsTemplate()
{
    // Only this dates module makes the client relation required. Both automations target modules
    // in this same template, checklist_custom and payments_custom, and start their records as
    // pendiente, a status each of those modules defines.
    BusinessModule dates = module(
        u"dates"_s, u"Fechas"_s, u"event"_s,
        u"Agenda eventos, servicios o reservaciones con cliente, ubicación, paquete y pago."_s, 2,
        {
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s, Required),
            field(u"person_name"_s, u"Nombre de persona"_s, u"texto"_s),
            field(u"phone"_s, u"Número"_s, u"telefono"_s),
            field(u"location"_s, u"Ubicación"_s, u"ubicacion"_s, Calendar),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Required | Calendar),
            field(u"time"_s, u"Hora"_s, u"hora"_s, Required | Calendar),
            list(u"package"_s, u"Paquete"_s, {u"Básico"_s, u"Completo"_s, u"Premium"_s, u"Personalizado"_s}),
            field(u"total"_s, u"Total"_s, u"moneda"_s),
            field(u"advance"_s, u"Anticipo"_s, u"moneda"_s),
            field(u"notes"_s, u"Comentarios"_s, u"nota"_s),
        },
        {
            status(u"cotizado"_s, u"Cotizado"_s, u"#64748B"_s, Default),
            status(u"apartado"_s, u"Apartado"_s, u"#3157D5"_s),
            status(u"confirmado"_s, u"Confirmado"_s, u"#0F8A61"_s),
            status(u"realizado"_s, u"Realizado"_s, u"#111827"_s),
            status(u"cancelado"_s, u"Cancelado"_s, u"#D14343"_s),
        },
        {
            automation(u"auto_dates_task"_s, u"Crear checklist al agendar"_s, u"checklist_custom"_s,
                       u"pendiente"_s),
            automation(u"auto_dates_payment"_s, u"Crear pago pendiente al agendar"_s, u"payments_custom"_s,
                       u"pendiente"_s),
        });

    // Its event relation shows a dates record by person_name, which that module defines but does
    // not require; amount is the only required field here.
    BusinessModule payments = module(
        u"payments_custom"_s, u"Pagos"_s, u"payments"_s,
        u"Control de anticipos, pendientes, pagos completados y comprobantes."_s, 3,
        {
            relation(u"event"_s, u"Fecha / evento"_s, u"dates"_s, u"person_name"_s),
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s),
            field(u"concept"_s, u"Concepto"_s, u"texto"_s),
            field(u"amount"_s, u"Monto"_s, u"moneda"_s, Required),
            field(u"due_date"_s, u"Fecha límite"_s, u"fecha"_s, Calendar),
            list(u"method"_s, u"Método"_s, paymentMethods()),
            field(u"notes"_s, u"Notas"_s, u"nota"_s),
        },
        {
            status(u"pendiente"_s, u"Pendiente"_s, u"#B7791F"_s, Default),
            status(u"parcial"_s, u"Parcial"_s, u"#3157D5"_s),
            status(u"pagado"_s, u"Pagado"_s, u"#0F8A61"_s),
            status(u"vencido"_s, u"Vencido"_s, u"#D14343"_s),
        });

    // Checklist tasks can link back to a dates record and start as pendiente, the status the dates
    // automation asks for.
    BusinessModule checklist = module(
        u"checklist_custom"_s, u"Checklist"_s, u"work"_s,
        u"Tareas internas que pueden generarse desde una fecha o servicio."_s, 4,
        {
            relation(u"event"_s, u"Fecha / evento"_s, u"dates"_s, u"person_name"_s),
            field(u"task"_s, u"Tarea"_s, u"texto"_s, Required),
            field(u"due_date"_s, u"Fecha límite"_s, u"fecha"_s, Calendar),
            field(u"responsible"_s, u"Responsable"_s, u"texto"_s),
            field(u"notes"_s, u"Notas"_s, u"nota"_s),
        },
        {
            status(u"pendiente"_s, u"Pendiente"_s, u"#64748B"_s, Default),
            status(u"en_proceso"_s, u"En proceso"_s, u"#3157D5"_s),
            status(u"terminado"_s, u"Terminado"_s, u"#0F8A61"_s),
        });

    // Documents link to clients, dates and payments. The payment relation shows a payment by its
    // concept, which this template's payments module defines but does not require.
    BusinessModule documents = module(
        u"documents_custom"_s, u"Documentos"_s, u"documents"_s,
        u"Cotizaciones, contratos y documentos conectados a clientes, fechas y pagos."_s, 5,
        {
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s),
            relation(u"event"_s, u"Fecha / servicio"_s, u"dates"_s, u"person_name"_s),
            relation(u"payment"_s, u"Pago relacionado"_s, u"payments_custom"_s, u"concept"_s),
            list(u"document_type"_s, u"Tipo"_s, {u"Cotización"_s, u"Contrato"_s, u"Recibo"_s, u"Otro"_s}, Required),
            field(u"title"_s, u"Título"_s, u"texto"_s, Required),
            field(u"total"_s, u"Total"_s, u"moneda"_s),
            field(u"date"_s, u"Fecha de documento"_s, u"fecha"_s, Calendar),
            field(u"notes"_s, u"Notas / condiciones"_s, u"nota"_s),
        },
        {
            status(u"borrador"_s, u"Borrador"_s, u"#64748B"_s, Default),
            status(u"enviado"_s, u"Enviado"_s, u"#3157D5"_s),
            status(u"aceptado"_s, u"Aceptado"_s, u"#0F8A61"_s),
            status(u"rechazado"_s, u"Rechazado"_s, u"#D14343"_s),
        });

    // First in templates(), so these five modules, ordered 1 to 5, are what seedModules stores
    // when nothing usable is saved.
    return {u"Eventos y reservaciones"_s, u"Clientes, fechas, pagos, paquetes y checklist automático."_s,
            {clientsModule(), dates, payments, checklist, documents}};
}

// ---------------------------------------------------------------------------------------------
// 2. Cleaning and operations

BusinessTemplate cleaningTemplate()
{
    // Its single automation targets incidents, built below in this template, starting at
    // pendiente, which incidents defines.
    BusinessModule services = module(
        u"services_cleaning"_s, u"Servicios"_s, u"work"_s,
        u"Agenda de servicios de limpieza por cliente, zona, turno y supervisor."_s, 2,
        {
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s),
            field(u"zone"_s, u"Zona"_s, u"texto"_s, Required | Calendar),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Required | Calendar),
            list(u"shift"_s, u"Turno"_s, {u"Matutino"_s, u"Vespertino"_s, u"Nocturno"_s}),
            field(u"supervisor"_s, u"Supervisor"_s, u"texto"_s),
            field(u"notes"_s, u"Notas"_s, u"nota"_s),
        },
        {
            status(u"pendiente"_s, u"Pendiente"_s, u"#64748B"_s, Default),
            status(u"asignado"_s, u"Asignado"_s, u"#3157D5"_s),
            status(u"en_proceso"_s, u"En proceso"_s, u"#B7791F"_s),
            status(u"validado"_s, u"Validado"_s, u"#0F8A61"_s),
            status(u"incidencia"_s, u"Con incidencia"_s, u"#D14343"_s),
        },
        {
            automation(u"auto_service_incidence"_s, u"Crear revisión operativa"_s, u"incidents"_s,
                       u"pendiente"_s),
        });

    // No statuses are passed, so operators get ModuleStatus::defaults(), renumbered from 1, and no
    // automations.
    BusinessModule operators = module(
        u"operators"_s, u"Operadores"_s, u"people"_s, u"Personal de campo, supervisores y responsables."_s, 3,
        {
            field(u"name"_s, u"Nombre"_s, u"texto"_s, Required),
            field(u"phone"_s, u"Teléfono"_s, u"telefono"_s),
            list(u"role"_s, u"Rol"_s, {u"Operador"_s, u"Supervisor"_s, u"Chofer"_s, u"Apoyo"_s}),
        });

    // Shows a linked service by its zone field, which the services module marks required.
    BusinessModule incidents = module(
        u"incidents"_s, u"Incidencias"_s, u"inventory"_s,
        u"Registro de pendientes, fallas, reportes y evidencias."_s, 4,
        {
            relation(u"service"_s, u"Servicio"_s, u"services_cleaning"_s, u"zone"_s),
            field(u"title"_s, u"Incidencia"_s, u"texto"_s, Required),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Calendar),
            field(u"notes"_s, u"Descripción"_s, u"nota"_s),
        },
        {
            status(u"pendiente"_s, u"Pendiente"_s, u"#64748B"_s, Default),
            status(u"en_revision"_s, u"En revisión"_s, u"#3157D5"_s),
            status(u"resuelta"_s, u"Resuelta"_s, u"#0F8A61"_s),
        });

    return {u"Limpieza y operación"_s, u"Servicios, zonas, operadores, incidencias, evidencias e insumos."_s,
            {clientsModule(), services, operators, incidents}};
}

// ---------------------------------------------------------------------------------------------
// 3. General services

BusinessTemplate servicesTemplate()
{
    // Reuses the id dates from the events template but with different fields; here only service
    // and date are required.
    BusinessModule dates = module(
        u"dates"_s, u"Servicios agendados"_s, u"event"_s,
        u"Servicios o citas con cliente, paquete, fecha y responsable."_s, 2,
        {
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s),
            field(u"service"_s, u"Servicio"_s, u"texto"_s, Required),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Required | Calendar),
            field(u"time"_s, u"Hora"_s, u"hora"_s, Calendar),
            field(u"price"_s, u"Precio"_s, u"moneda"_s),
            field(u"notes"_s, u"Notas"_s, u"nota"_s),
        },
        {
            status(u"solicitado"_s, u"Solicitado"_s, u"#64748B"_s, Default),
            status(u"confirmado"_s, u"Confirmado"_s, u"#3157D5"_s),
            status(u"completado"_s, u"Completado"_s, u"#0F8A61"_s),
            status(u"cancelado"_s, u"Cancelado"_s, u"#D14343"_s),
        });

    // paymentsSimple(3) places payments third, after clients and dates.
    return {u"Servicios generales"_s, u"Clientes, solicitudes, pagos y tareas para negocios de servicio."_s,
            {clientsModule(), dates, paymentsSimple(3)}};
}

// ---------------------------------------------------------------------------------------------
// 4. Workshop and maintenance

BusinessTemplate workshopTemplate()
{
    // Vehicles pass no statuses and fall back to ModuleStatus::defaults().
    BusinessModule vehicles = module(
        u"vehicles"_s, u"Unidades"_s, u"inventory"_s, u"Vehículos, equipos o unidades del cliente."_s, 2,
        {
            relation(u"client"_s, u"Cliente"_s, u"clients_custom"_s, u"name"_s),
            field(u"unit"_s, u"Unidad"_s, u"texto"_s, Required),
            field(u"plates"_s, u"Placas / serie"_s, u"texto"_s),
        });

    // The unit relation shows a vehicle by its unit field, the one field required there.
    BusinessModule workOrders = module(
        u"work_orders"_s, u"Órdenes de servicio"_s, u"work"_s,
        u"Seguimiento de trabajos, diagnósticos, refacciones y entrega."_s, 3,
        {
            relation(u"unit"_s, u"Unidad"_s, u"vehicles"_s, u"unit"_s),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Required | Calendar),
            field(u"issue"_s, u"Problema"_s, u"nota"_s),
            field(u"cost"_s, u"Costo estimado"_s, u"moneda"_s),
        },
        {
            status(u"recibido"_s, u"Recibido"_s, u"#64748B"_s, Default),
            status(u"diagnostico"_s, u"Diagnóstico"_s, u"#3157D5"_s),
            status(u"en_trabajo"_s, u"En trabajo"_s, u"#B7791F"_s),
            status(u"entregado"_s, u"Entregado"_s, u"#0F8A61"_s),
        });

    // Payments come fourth here, after clients, vehicles and work orders.
    return {u"Taller / mantenimiento"_s, u"Clientes, unidades, órdenes de servicio, pagos y refacciones."_s,
            {clientsModule(), vehicles, workOrders, paymentsSimple(4)}};
}

// ---------------------------------------------------------------------------------------------
// 5. School and courses

BusinessTemplate schoolTemplate()
{
    // Takes order 1 because this template has no clients module; no module in it relates to
    // clients_custom.
    BusinessModule students = module(
        u"students"_s, u"Alumnos"_s, u"people"_s, u"Datos básicos de alumnos o participantes."_s, 1,
        {
            field(u"name"_s, u"Nombre"_s, u"texto"_s, Required),
            field(u"phone"_s, u"Teléfono"_s, u"telefono"_s),
            field(u"email"_s, u"Correo"_s, u"correo"_s),
        });

    // Reuses the id dates again, this time with class fields, and relates each class to a student.
    BusinessModule classes = module(
        u"dates"_s, u"Clases / fechas"_s, u"event"_s, u"Calendario de clases, cursos o sesiones."_s, 2,
        {
            relation(u"student"_s, u"Alumno"_s, u"students"_s, u"name"_s),
            field(u"class"_s, u"Clase"_s, u"texto"_s, Required),
            field(u"date"_s, u"Fecha"_s, u"fecha"_s, Required | Calendar),
            field(u"time"_s, u"Hora"_s, u"hora"_s, Calendar),
        });

    return {u"Escuela / cursos"_s, u"Alumnos, grupos, clases, pagos y recordatorios."_s,
            {students, classes, paymentsSimple(3)}};
}

} // namespace

// Builds all five templates afresh on each call, in this fixed order. Index 0 is the one
// seedModules reads.
QList<BusinessTemplate> ModuleStore::templates()
{
    return {eventsTemplate(), cleaningTemplate(), servicesTemplate(), workshopTemplate(), schoolTemplate()};
}
