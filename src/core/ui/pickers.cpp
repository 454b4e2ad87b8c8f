/*
 * Supplies the two async picker functions, pickDate and pickTime, each built on a private dialog
 * that opens on the window's modal layer. For dates, MonthGrid owns the range, the selected day
 * and the shown month. DatePickerDialog reacts to the grid's selectedChanged and monthChanged
 * signals to update its headline, month label and arrow buttons, and either OK or activating the
 * grid ends the dialog with the selected date. For times, two NumberColumn widgets hold the hour
 * and minute, and TimePickerDialog turns them, plus the AM/PM chips in 12-hour mode, into a QTime.
 */
#include "core/ui/pickers.h"

#include "core/platform/clock.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/modal_layer.h"
#include "core/ui/pemo_ui.h"
#include "core/ui_rules/time_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// One fixed locale serves both the weekday letters and the formatted headings, so the picker texts
// stay the same whatever the system locale is.
const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// ---------------------------------------------------------------------------------------------
// Month grid: six weeks starting on Sunday; days outside [first, last] cannot be chosen.

class MonthGrid final : public QWidget
{
    Q_OBJECT

public:
    // m_month always holds the first day of the shown month. It starts at the month that contains
    // the selected day.
    MonthGrid(QDate first, QDate last, QDate selected, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_last(last)
        , m_selected(selected)
        , m_month(selected.year(), selected.month(), 1)
    {
        setFocusPolicy(Qt::StrongFocus);
        // The grid is seven rows of seven cells: one row of weekday letters, then six week rows,
        // 42 day cells in all.
        setMinimumSize(7 * 36, 7 * 36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QDate selected() const { return m_selected; }
    QDate month() const { return m_month; }

    void showMonth(QDate month)
    {
        m_month = QDate(month.year(), month.month(), 1);
        update();
        Q_EMIT monthChanged(m_month);
    }

    // True when any day of the month lies in [m_first, m_last]: the month's first day is not after
    // m_last and its last day is not before m_first. The dialog uses this to enable or disable the
    // month arrows.
    bool canShow(QDate month) const
    {
        const QDate start(month.year(), month.month(), 1);
        return start <= m_last && start.addMonths(1).addDays(-1) >= m_first;
    }

    // Invalid and out-of-range days are ignored, which also stops the arrow keys at the range
    // edges. Picking a day in another month moves the view there first, which emits monthChanged
    // before selectedChanged.
    void select(QDate day)
    {
        if (!day.isValid() || day < m_first || day > m_last)
            return;
        m_selected = day;
        if (day.year() != m_month.year() || day.month() != m_month.month())
            showMonth(day);
        update();
        Q_EMIT selectedChanged(day);
    }

    QSize sizeHint() const override { return {7 * 44, 7 * 36}; }

Q_SIGNALS:
    void selectedChanged(QDate day);
    void monthChanged(QDate month);
    void activated();

protected:
    // dayOfWeek gives 1 for Monday through 7 for Sunday, and % 7 maps Sunday to 0. For a month
    // whose first day is a Wednesday (3), the grid starts 3 days earlier, on a Sunday.
    QDate gridStart() const { return m_month.addDays(-(m_month.dayOfWeek() % 7)); }

    // Row 0 holds the headers, so a cell's row is index / 7 + 1. Index 8, for example, is column 1
    // in row 2.
    QRectF cellRect(int index) const
    {
        const qreal cw = width() / 7.0;
        const qreal ch = height() / 7.0;
        return QRectF((index % 7) * cw, (index / 7 + 1) * ch, cw, ch);
    }

    void paintEvent(QPaintEvent *) override
    {
        const PemoPalette &pal = PemoTheme::light();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal cw = width() / 7.0;
        const qreal ch = height() / 7.0;
        p.setFont(PemoTheme::font(TextStyle::LabelMedium, 12));
        p.setPen(pal.muted);
        for (int d = 0; d < 7; ++d) {
            // The first column is Sunday, which QLocale numbers 7, and the other columns keep
            // their numbers 1 to 6.
            const int dayOfWeek = d == 0 ? 7 : d;
            p.drawText(QRectF(d * cw, 0, cw, ch), Qt::AlignCenter,
                       usEnglish().dayName(dayOfWeek, QLocale::NarrowFormat));
        }
        const QDate start = gridStart();
        const QDate today = Clock::today();
        for (int i = 0; i < 42; ++i) {
            const QDate day = start.addDays(i);
            // Cells that belong to the previous or next month stay blank. Comparing only the month
            // number is enough because the 42 cells never span more than three consecutive months.
            if (day.month() != m_month.month())
                continue;
            const QRectF cell = cellRect(i);
            // The circle is 4 smaller than the shorter side of the cell, so neighbouring circles
            // never touch.
            const qreal d = std::min(cw, ch) - 4;
            const QRectF circle(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
            const bool enabled = day >= m_first && day <= m_last;
            const bool isSelected = day == m_selected;
            QFont f = PemoTheme::font(TextStyle::BodyMedium, 14);
            if (isSelected) {
                p.setPen(Qt::NoPen);
                p.setBrush(pal.accent);
                p.drawEllipse(circle);
                f.setWeight(QFont::Bold);
                p.setPen(pal.onAccent);
            } else {
                // Today's date, when it is not selected, gets an accent outline and accent text.
                // Days outside the range are greyed instead.
                if (day == today) {
                    p.setPen(QPen(pal.accent, 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
                }
                QColor c = day == today ? pal.accent : pal.body;
                if (!enabled)
                    c = pal.line.darker(120);
                p.setPen(c);
            }
            // When the grid has keyboard focus, a darker ring is drawn inside the selected circle.
            // The pen is then reset so the day number stays readable on the accent fill.
            if (isSelected && hasFocus()) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(pal.accent.darker(130), 2));
                p.drawEllipse(circle.adjusted(1, 1, -1, -1));
                p.setPen(pal.onAccent);
            }
            p.setFont(f);
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPointF pos = event->position();
        // Clicks on the header row hit no cell and do nothing. Blank cells of neighbouring months
        // are swallowed, and out-of-range days are refused by select().
        for (int i = 0; i < 42; ++i) {
            if (cellRect(i).contains(pos)) {
                const QDate day = gridStart().addDays(i);
                if (day.month() == m_month.month())
                    select(day);
                return;
            }
        }
    }

    // Runs the press handling first, so the double-clicked day is selected before activated makes
    // the dialog finish with it.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        mousePressEvent(event);
        Q_EMIT activated();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Left: select(m_selected.addDays(-1)); break;
        case Qt::Key_Right: select(m_selected.addDays(1)); break;
        case Qt::Key_Up: select(m_selected.addDays(-7)); break;
        case Qt::Key_Down: select(m_selected.addDays(7)); break;
        // addMonths clamps to the month's length: stepping from the 31st into a 30-day month lands
        // on the 30th. If the result falls outside the range, select() ignores it.
        case Qt::Key_PageUp: select(m_selected.addMonths(-1)); break;
        case Qt::Key_PageDown: select(m_selected.addMonths(1)); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: Q_EMIT activated(); break;
        default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    }

private:
    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_month;
};

class DatePickerDialog final : public DialogFrame
{
    Q_OBJECT

public:
    DatePickerDialog(QDate first, QDate last, QDate initial)
        : DialogFrame(u"Select date"_s, 380)
    {
        setShowCloseButton(false);
        PemoTheme::apply(titleLabel(), TextStyle::LabelMedium);
        setTitleFont(PemoTheme::font(TextStyle::LabelMedium, 13));

        m_big = makeLabel({}, TextStyle::HeadlineMedium, this);
        addBodyWidget(m_big);

        auto *nav = new QHBoxLayout;
        m_monthLabel = makeLabel({}, TextStyle::TitleMedium, this);
        m_prev = new PemoIconButton(u"chevron_left"_s, u"Previous month"_s, this);
        m_next = new PemoIconButton(u"chevron_right"_s, u"Next month"_s, this);
        nav->addWidget(m_monthLabel, 1);
        nav->addWidget(m_prev);
        nav->addWidget(m_next);
        bodyLayout()->addLayout(nav);

        m_grid = new MonthGrid(first, last, initial, this);
        addBodyWidget(m_grid);

        addCancelAction(u"Cancel"_s);
        PemoButton *ok = addAction(PemoButton::Kind::Filled, u"OK"_s);
        ok->setMinimumWidth(96);
        // OK and activation both call done() with the current selection, which pickDate then reads
        // back as a QDate.
        connect(ok, &QAbstractButton::clicked, this, [this] { done(m_grid->selected()); });
        connect(m_grid, &MonthGrid::activated, this, [this] { done(m_grid->selected()); });
        connect(m_prev, &QAbstractButton::clicked, this, [this] { m_grid->showMonth(m_grid->month().addMonths(-1)); });
        connect(m_next, &QAbstractButton::clicked, this, [this] { m_grid->showMonth(m_grid->month().addMonths(1)); });
        connect(m_grid, &MonthGrid::monthChanged, this, &DatePickerDialog::refresh);
        connect(m_grid, &MonthGrid::selectedChanged, this, &DatePickerDialog::refresh);
        refresh();
    }

private:
    // Called on both grid signals so the headline, the month title and the arrow enablement never
    // lag behind the grid. The arrows are disabled when the adjacent month has no selectable day.
    void refresh()
    {
        m_big->setText(usEnglish().toString(m_grid->selected(), u"ddd, MMM d"_s));
        m_monthLabel->setText(usEnglish().toString(m_grid->month(), u"MMMM yyyy"_s));
        m_prev->setEnabled(m_grid->canShow(m_grid->month().addMonths(-1)));
        m_next->setEnabled(m_grid->canShow(m_grid->month().addMonths(1)));
    }

    QLabel *m_big = nullptr;
    QLabel *m_monthLabel = nullptr;
    PemoIconButton *m_prev = nullptr;
    PemoIconButton *m_next = nullptr;
    MonthGrid *m_grid = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Time picker: hour and minute columns with arrows (mouse wheel and arrow keys work too).

class NumberColumn final : public QWidget
{
    Q_OBJECT

public:
    // Holds a value in [minimum, maximum] that steps by one and wraps around at both ends.
    // setValue neither clamps nor emits valueChanged.
    NumberColumn(int minimum, int maximum, int value, const QString &name, QWidget *parent)
        : QWidget(parent)
        , m_min(minimum)
        , m_max(maximum)
        , m_value(value)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *up = new PemoIconButton(u"keyboard_arrow_up"_s, name, this);
        auto *down = new PemoIconButton(u"keyboard_arrow_down"_s, name, this);
        // The arrow buttons take no focus, so clicking them leaves keyboard focus, and with it the
        // arrow-key handling, on the column itself. Auto-repeat keeps stepping while a button is
        // held down.
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setMinimumSize(88, 72);
        m_label->setFont(PemoTheme::font(TextStyle::DisplaySmall, 44));
        column->addWidget(up, 0, Qt::AlignHCenter);
        column->addWidget(m_label);
        column->addWidget(down, 0, Qt::AlignHCenter);
        connect(up, &QAbstractButton::clicked, this, [this] { step(1); });
        connect(down, &QAbstractButton::clicked, this, [this] { step(-1); });
        refresh();
    }

    int value() const { return m_value; }
    void setValue(int value)
    {
        m_value = value;
        refresh();
    }

Q_SIGNALS:
    void valueChanged(int value);
    void wrapped(int direction);

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Up)
            step(1);
        else if (event->key() == Qt::Key_Down)
            step(-1);
        else
            QWidget::keyPressEvent(event);
    }

    // Each wheel event moves exactly one step, whatever the size of its delta.
    void wheelEvent(QWheelEvent *event) override
    {
        step(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
    }

    // Focus changes the digit colour and the painted background, so both focus handlers redraw.
    void focusInEvent(QFocusEvent *event) override
    {
        refresh();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        refresh();
        QWidget::focusOutEvent(event);
    }

    // Paints the rounded tile behind the label's geometry: soft accent with an accent outline when
    // focused, a plain shade otherwise.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PemoPalette &pal = PemoTheme::light();
        const QRectF r = QRectF(m_label->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(hasFocus() ? QPen(pal.accent, 1.45) : Qt::NoPen);
        p.setBrush(hasFocus() ? pal.accentSoft : pal.shade);
        p.drawRoundedRect(r, 16, 16);
    }

private:
    // Going past either end wraps to the other end and reports the direction. For example, minutes
    // 59 step up to 00 with wrapped(1), and a 12-hour column at 1 steps down to 12 with
    // wrapped(-1).
    void step(int direction)
    {
        int next = m_value + direction;
        if (next > m_max) {
            next = m_min;
            Q_EMIT wrapped(1);
        } else if (next < m_min) {
            next = m_max;
            Q_EMIT wrapped(-1);
        }
        m_value = next;
        refresh();
        Q_EMIT valueChanged(m_value);
    }

    void refresh()
    {
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, hasFocus() ? PemoTheme::light().accent : PemoTheme::light().ink);
        m_label->setPalette(pal);
        // Values are always shown as two digits, so 7 reads as 07.
        m_label->setText(QString::number(m_value).rightJustified(2, u'0'));
        update();
    }

    int m_min;
    int m_max;
    int m_value;
    QLabel *m_label = nullptr;
};

class TimePickerDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit TimePickerDialog(QTime initial)
        : DialogFrame(u"Select time"_s, 360)
        , m_use24(TimeText::systemUses24HourClock())
    {
        setShowCloseButton(false);
        PemoTheme::apply(titleLabel(), TextStyle::LabelMedium);
        setTitleFont(PemoTheme::font(TextStyle::LabelMedium, 13));
        // An invalid initial time opens at 12:00.
        const QTime start = initial.isValid() ? initial : QTime(12, 0);

        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch();
        // In 12-hour mode, hour 0 shows as 12 (AM) and 13 shows as 1 (PM). The column then runs 1
        // to 12 instead of 0 to 23.
        const int hour = m_use24 ? start.hour() : (start.hour() % 12 == 0 ? 12 : start.hour() % 12);
        m_hour = new NumberColumn(m_use24 ? 0 : 1, m_use24 ? 23 : 12, hour, u"Hour"_s, this);
        m_minute = new NumberColumn(0, 59, start.minute(), u"Minute"_s, this);
        auto *colon = makeLabel(u":"_s, TextStyle::DisplaySmall, this);
        colon->setFont(PemoTheme::font(TextStyle::DisplaySmall, 44));
        colon->setWordWrap(false);
        row->addWidget(m_hour);
        row->addWidget(colon);
        row->addWidget(m_minute);
        if (!m_use24) {
            auto *marks = new QVBoxLayout;
            marks->setSpacing(8);
            m_am = new PemoChip(u"AM"_s, {}, this);
            m_pm = new PemoChip(u"PM"_s, {}, this);
            m_am->setShowCheckMark(false);
            m_pm->setShowCheckMark(false);
            // The two chips are mutually exclusive, so exactly one stays checked. The initial
            // choice is PM for hours 12 to 23.
            m_am->setAutoExclusive(true);
            m_pm->setAutoExclusive(true);
            (start.hour() < 12 ? m_am : m_pm)->setChecked(true);
            marks->addStretch();
            marks->addWidget(m_am);
            marks->addWidget(m_pm);
            marks->addStretch();
            row->addSpacing(8);
            row->addLayout(marks);
        }
        row->addStretch();
        bodyLayout()->addLayout(row);

        addCancelAction(u"Cancel"_s);
        PemoButton *ok = addAction(PemoButton::Kind::Filled, u"OK"_s);
        ok->setMinimumWidth(96);
        connect(ok, &QAbstractButton::clicked, this, [this] { done(time()); });
    }

    // Turns the 12-hour display back into 0 to 23: hour % 12, plus 12 when PM is checked. So 12 AM
    // gives 0, 12 PM gives 12 and 7 PM gives 19. m_pm is only read in 12-hour mode, where it
    // exists.
    QTime time() const
    {
        int hour = m_hour->value();
        if (!m_use24)
            hour = (hour % 12) + (m_pm->isChecked() ? 12 : 0);
        return QTime(hour, m_minute->value());
    }

private:
    bool m_use24;
    NumberColumn *m_hour = nullptr;
    NumberColumn *m_minute = nullptr;
    PemoChip *m_am = nullptr;
    PemoChip *m_pm = nullptr;
};

} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *anchor, QDate first, QDate last, QDate initial)
{
    // An invalid or reversed range answers nothing without opening a dialog.
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    QDate start = initial.isValid() ? initial : Clock::today();
    // With no initial date, today is used. Either way the start is clamped into the range, so the
    // grid always opens on a selectable day.
    start = std::clamp(start, first, last);
    const auto result = co_await ModalLayer::open(anchor, new DatePickerDialog(first, last, start));
    // Cancelling, dismissing or any result that is not a date all map to std::nullopt.
    if (!result || !result->canConvert<QDate>())
        co_return std::nullopt;
    co_return result->toDate();
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *anchor, QTime initial)
{
    const auto result = co_await ModalLayer::open(anchor, new TimePickerDialog(initial));
    if (!result || !result->canConvert<QTime>())
        co_return std::nullopt;
    co_return result->toTime();
}

#include "pickers.moc"
