#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkReply;

// A picture from a web address (http/https; JPEG, PNG, GIF, WebP) or from memory. While it
// loads, and when loading fails, the fallback widget is shown in its place.
class NetworkImage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImage)

public:
    enum class State { Empty, Loading, Loaded, Failed };
    enum class Clip { None, Rounded, Circle };
    enum class Fit { Cover, Contain };

    explicit NetworkImage(QWidget *parent = nullptr);
    ~NetworkImage() override;

    // Starts loading; an empty or non-web address fails at once (the fallback stays).
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    // A picture from memory (the bytes of a file); invalid bytes count as a failure.
    void setImageData(const QByteArray &bytes);
    void clear();

    // Owned by the image; shown while loading and after a failure.
    void setFallback(QWidget *fallback);
    QWidget *fallback() const { return m_fallback; }

    void setClip(Clip clip, int radius = 14);
    void setFit(Fit fit);
    void setFixedImageSize(const QSize &size);

    State state() const { return m_state; }
    QImage image() const { return m_image; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(State state);
    void setDecoded(const QByteArray &bytes);
    void updateFallback();

    QUrl m_url;
    QImage m_image;
    State m_state = State::Empty;
    Clip m_clip = Clip::None;
    Fit m_fit = Fit::Cover;
    int m_radius = 14;
    QPointer<QWidget> m_fallback;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
};
