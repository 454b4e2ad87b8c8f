#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class PemoIconButton;

// Floating-label text field of the theme: white fill, padding 18, radius 16, border 1 #E4E8EF,
// 1.45 #3157D5 while focused, #D14343 on error. With a label, the label sits inside the empty
// field and floats onto the top border when the field has focus or content; the hint shows as
// placeholder once the label has floated (or always, when there is no label).
class PemoTextField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoTextField)

public:
    explicit PemoTextField(const QString &label = {}, const QString &hint = {}, QWidget *parent = nullptr);
    ~PemoTextField() override;

    QString text() const;
    void setText(const QString &text);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

    // Hidden input: characters show as "•".
    void setPasswordHidden(bool hidden);
    bool isPasswordHidden() const;

    // A pictogram button at the end of the field; endButtonClicked() is emitted on click.
    void setEndIcon(const QString &iconName, const QString &toolTip = {});
    void clearEndIcon();
    PemoIconButton *endButton() const { return m_endButton; }
    // A pictogram at the start of the field (search, calendar...).
    void setStartIcon(const QString &iconName);

    // Several lines of text (Enter makes a new line; returnPressed is not emitted).
    void setMultiLine(bool multiLine, int visibleLines = 4);
    bool isMultiLine() const { return m_multiLine; }

    void setMaxLength(int length);
    // Read-only fields emit clicked() on a click or Enter/Space (date and time boxes).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Error state; a non-empty text is shown under the field.
    void setError(bool error, const QString &message = {});
    bool hasError() const { return m_error; }

    // The editor; exactly one of them is non-null.
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);
    void returnPressed();
    void endButtonClicked();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildEditor();
    void layoutChildren();
    void refresh();
    bool labelFloats() const;
    bool editorHasFocus() const;
    int boxHeight() const;
    QRect boxRect() const;

    QString m_label;
    QString m_hint;
    QString m_startIcon;
    QString m_errorText;
    bool m_error = false;
    bool m_multiLine = false;
    bool m_readOnly = false;
    bool m_passwordHidden = false;
    int m_visibleLines = 4;
    int m_maxLength = 0;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    PemoIconButton *m_endButton = nullptr;
};
