#pragma once

#include <QDate>
#include <QTime>

#include <QCoroTask>

#include <optional>

class QWidget;

// Date and time pickers: dialogs of the window's modal layer with US English texts. Both answer
// nothing when cancelled or dismissed. An initial date outside [first, last] opens on the
// nearest selectable day.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *anchor, QDate first, QDate last, QDate initial);
// Shown with the system's 12- or 24-hour convention (see TimeText).
QCoro::Task<std::optional<QTime>> pickTime(QWidget *anchor, QTime initial);
