/*
 * Loads a picture through one shared QNetworkAccessManager or from bytes in memory, decodes it,
 * and paints it clipped and scaled into the widget. A fallback child stays visible in every state
 * except Loaded. A generation counter is bumped by every setUrl and setImageData, so the finished
 * handler of a superseded reply can see that it is stale and drop its result. Every state change
 * goes through setState, which keeps the fallback's visibility and the repaint in step and emits
 * stateChanged only on a real change.
 */
#include "core/ui/network_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

namespace {

QNetworkAccessManager &network()
{
    // Created once on first use and parented to qApp, so it lives as long as the application.
    // Redirects from https to http are not followed, and a transfer that stalls for 20 seconds is
    // given up.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(qApp);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        m->setTransferTimeout(20000);
        return m;
    }();
    return *manager;
}

// Pictures bigger than this are refused rather than decoded.
constexpr qint64 maximumBytes = 15 * 1024 * 1024;

} // namespace

NetworkImage::NetworkImage(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

NetworkImage::~NetworkImage()
{
    if (m_reply)
        m_reply->abort();
}

void NetworkImage::setUrl(const QUrl &url)
{
    // The generation is bumped and the old reply disconnected before aborting it, so nothing from
    // the old reply can overwrite the new state.
    ++m_generation;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_url = url;
    m_image = QImage();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        setState(url.isEmpty() ? State::Empty : State::Failed);
        return;
    }
    setState(State::Loading);
    QNetworkRequest request(url);
    QNetworkReply *reply = network().get(request);
    m_reply = reply;
    const quint64 generation = m_generation;
    // Checks the bytes received so far against 15 MiB and ignores the total, which the server may
    // not send.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        // The reply is freed even when it is stale. A stale handler returns before touching
        // m_reply, because m_reply then belongs to the newer request.
        reply->deleteLater();
        if (generation != m_generation)
            return;
        m_reply = nullptr;
        // A reply aborted for being too large also ends up here, as Failed.
        if (reply->error() != QNetworkReply::NoError) {
            setState(State::Failed);
            return;
        }
        setDecoded(reply->readAll());
    });
}

void NetworkImage::setImageData(const QByteArray &bytes)
{
    ++m_generation;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        // Unlike setUrl, no new reply replaces the old one, so the pointer is cleared here.
        m_reply = nullptr;
    }
    m_url = QUrl();
    setDecoded(bytes);
}

void NetworkImage::clear()
{
    setUrl(QUrl());
}

void NetworkImage::setDecoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Honours the orientation stored in the image file, so rotated photos are painted upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        m_image = QImage();
        setState(State::Failed);
        return;
    }
    m_image = std::move(image);
    setState(State::Loaded);
}

void NetworkImage::setFallback(QWidget *fallback)
{
    // Passing the current fallback again keeps it; a different earlier one is deleted later.
    if (m_fallback && m_fallback != fallback)
        m_fallback->deleteLater();
    m_fallback = fallback;
    if (fallback) {
        fallback->setParent(this);
        // The fallback covers the whole widget; resizeEvent keeps it that way.
        fallback->setGeometry(rect());
    }
    updateFallback();
}

void NetworkImage::setClip(Clip clip, int radius)
{
    m_clip = clip;
    m_radius = radius;
    update();
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetworkImage::setFixedImageSize(const QSize &size)
{
    setFixedSize(size);
}

QSize NetworkImage::sizeHint() const
{
    if (!m_image.isNull())
        return m_image.size().scaled(96, 96, Qt::KeepAspectRatio);
    return {96, 96};
}

void NetworkImage::setState(State state)
{
    // The fallback and the repaint are refreshed even when the state is unchanged, for example
    // after setDecoded replaces one loaded image with another.
    const bool changed = state != m_state;
    m_state = state;
    updateFallback();
    update();
    if (changed)
        Q_EMIT stateChanged(state);
}

void NetworkImage::updateFallback()
{
    if (m_fallback)
        m_fallback->setVisible(m_state != State::Loaded);
}

void NetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    // Nothing is drawn unless an image is loaded; the fallback child fills the space instead.
    if (m_state != State::Loaded || m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    if (m_clip != Clip::None) {
        QPainterPath path;
        if (m_clip == Clip::Circle) {
            // Circle clipping uses a circle whose diameter is the shorter side, centred, so a
            // 120×80 widget shows an 80-pixel circle.
            const qreal d = std::min(area.width(), area.height());
            path.addEllipse(QRectF(area.center().x() - d / 2, area.center().y() - d / 2, d, d));
        } else {
            path.addRoundedRect(area, m_radius, m_radius);
        }
        p.setClipPath(path);
    }
    // Cover fills the area and overflows it; Contain fits inside it. For example, a 400×200 image
    // in 100×100 becomes 200×100 at x −50 with Cover, or 100×50 at y 25 with Contain, centred
    // either way.
    const QSizeF target = QSizeF(m_image.size())
                              .scaled(area.size(), m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding
                                                                       : Qt::KeepAspectRatio);
    const QRectF dest(area.center().x() - target.width() / 2, area.center().y() - target.height() / 2, target.width(),
                      target.height());
    p.drawImage(dest, m_image);
}
