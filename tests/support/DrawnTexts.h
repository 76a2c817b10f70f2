#pragma once
// Records the texts a widget draws, each with the font it is drawn in and where, by
// painting the widget onto a device that keeps nothing but its texts: what the user would
// read, measured from the painting itself rather than from the widget's settings.
//
//     DrawnTexts drawn(list->size());
//     list->render(&drawn);
//     for (const DrawnTexts::Text &t : drawn.texts()) ... t.text, t.font, t.baseline ...
//
// Positions are in the widget's coordinates (device-independent pixels). The device has the
// main screen's logical resolution, so fonts come out in the sizes they have on screen.
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTransform>

class DrawnTexts : public QPaintDevice {
public:
    struct Text {
        QString text;
        QFont font;
        QPointF baseline; // the left end of the text's baseline
    };

    explicit DrawnTexts(const QSize &size)
        : m_size(size), m_engine(this)
    {
    }
    ~DrawnTexts() override = default;

    const QList<Text> &texts() const { return m_texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
        const int dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / dpiX);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / dpiY);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Everything but text is dropped; the painter's translation is followed so that every
    // text lands where the widget put it.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(DrawnTexts *device)
            : QPaintEngine(AllFeatures), m_device(device)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_device->m_texts.append({item.text(), item.font(), m_transform.map(p)});
        }
        Type type() const override { return User; }

    private:
        DrawnTexts *m_device;
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
    QList<Text> m_texts;
};
