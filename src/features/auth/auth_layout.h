#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The frame of the screens before the workspace. From 900 wide it is a two-pane card (picture on
// the left, the screen's column on the right); narrower, one floating card over the picture. The
// choice is made again on every resize. When the picture cannot be loaded, a painted fallback
// takes its place.
class AuthLayout final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthLayout)

public:
    // picture: a name such as "assets/pemo/login_bg_minimal.png", looked up among the program's
    // resources (":/" + name) and, failing that, as a file.
    AuthLayout(QWidget *content, const QString &picture, QWidget *parent = nullptr);
    ~AuthLayout() override;

    QWidget *content() const { return m_content; }
    bool isDesktop() const { return m_desktop; }
    bool hasPicture() const { return !m_picture.isNull(); }

    static QPixmap loadPicture(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    QPointer<QWidget> m_content;
    QPixmap m_picture;
    QWidget *m_desktopShell = nullptr;
    QWidget *m_mobileShell = nullptr;
    bool m_desktop = false;
    bool m_placed = false;
};

// The brand mark at the top of the login and sign-up forms: a terracotta tile with "P", then
// "Pemo" over "Vadimor". Compact draws it slightly smaller.
class PemoAuthBrand final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoAuthBrand)

public:
    explicit PemoAuthBrand(bool compact = false, QWidget *parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The terracotta of the mark and of the fallback drawing.
    static QColor brandColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int tileSize() const { return m_compact ? 36 : 42; }
    QFont titleFont() const;
    QFont subtitleFont() const;

    bool m_compact = false;
};
