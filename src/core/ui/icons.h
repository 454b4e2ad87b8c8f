#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Pictograms drawn from the Material Icons font by ligature name ("event", "payments", "people",
// "visibility", "logout"...). When the font is missing the pictogram is left blank.
QFont materialIconFont(int pixelSize);
bool materialIconsAvailable();
QPixmap pemoIconPixmap(const QString &name, int size, const QColor &color);
QIcon pemoIcon(const QString &name, const QColor &color = QColor(0x07, 0x0A, 0x12));
// Draws the pictogram centred in rect.
void paintPemoIcon(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

// A pictogram as a widget; optionally on a rounded tinted tile.
class IconLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLabel)

public:
    explicit IconLabel(const QString &name, int size = 24, const QColor &color = QColor(0x07, 0x0A, 0x12),
                       QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_name; }
    void setColor(const QColor &color);
    void setIconSize(int size);
    // A rounded tile of side tileSize filled with background behind the pictogram (0: none).
    void setTile(int tileSize, const QColor &background, int radius = 14);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
    int m_tileSize = 0;
    int m_tileRadius = 14;
    QColor m_tileColor;
};
