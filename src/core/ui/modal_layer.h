#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class PemoDialog;

// Base of every dialog: a white rounded surface drawn inside the window over a dimmed barrier
// (see ModalLayer). done() closes it with a result, dismiss() without one.
class PemoDialog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoDialog)

public:
    explicit PemoDialog(QWidget *parent = nullptr);
    ~PemoDialog() override;

    // Whether a click on the barrier (and Escape) closes the dialog without result. Default: true.
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    bool isBarrierDismissible() const { return m_barrierDismissible; }

    // Widest the dialog may become. Default 560.
    void setMaximumDialogWidth(int width);
    int maximumDialogWidth() const { return m_maxWidth; }
    // Greatest share of the window height the dialog may take. Default 0.88.
    void setMaximumHeightFactor(double factor);
    double maximumHeightFactor() const { return m_heightFactor; }

    // Width of the window the dialog is shown in (0 before it is shown); dialogs use it to pick
    // their narrow form below 640.
    int windowWidth() const;

    // Closes with a result / without one. Only the first call counts.
    void done(const QVariant &result = {});
    void dismiss();
    bool isFinished() const { return m_finished; }

    // Height the dialog would like at the given width; the layer caps it to the window's share.
    virtual int preferredHeight(int width) const;
    // Re-centres and re-sizes the dialog after its content changed.
    void updatePlacement();

Q_SIGNALS:
    // Emitted once when the dialog closes; nothing means dismissed.
    void finished(const std::optional<QVariant> &result);
    // The window changed width; narrow/wide layouts follow it.
    void windowWidthChanged(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class ModalLayer;
    void finish(std::optional<QVariant> result);

    bool m_barrierDismissible = true;
    bool m_finished = false;
    int m_maxWidth = 560;
    double m_heightFactor = 0.88;
};

// One dimmed barrier over the whole window holding one dialog, centred. Several may be stacked.
class ModalLayer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModalLayer)

public:
    // Shows dialog over the window of anyWidgetInWindow and completes with its result, or with
    // nothing when it was dismissed. The layer takes ownership of the dialog and deletes it.
    static QCoro::Task<std::optional<QVariant>> open(QWidget *anyWidgetInWindow, PemoDialog *dialog);

    // The top-most open dialog of the window, or null.
    static PemoDialog *topDialog(const QWidget *anyWidgetInWindow);
    static QList<PemoDialog *> openDialogs(const QWidget *anyWidgetInWindow);

    PemoDialog *dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PemoDialog;
    ModalLayer(QWidget *window, PemoDialog *dialog);
    ~ModalLayer() override;
    void placeDialog();

    QPointer<PemoDialog> m_dialog;
    QPointer<QWidget> m_previousFocus;
};
