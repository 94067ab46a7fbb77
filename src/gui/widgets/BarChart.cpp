#include "BarChart.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The chart's white face sits this far inside the widget, with rounded corners.
constexpr qreal kCardInset = 8;
constexpr qreal kCardRadius = 5;
// Room between the face's edge and what is drawn on it.
constexpr qreal kMarginLeft = 4, kMarginTop = 4, kMarginRight = 12, kMarginBottom = 4;
constexpr qreal kLegendPadding = 13; // above and below the legend's line
constexpr qreal kMarker = 9;         // a legend entry's coloured square
constexpr qreal kMarkerGap = 5;      // between the square and its name
constexpr qreal kEntryGap = 10;      // between two legend entries
constexpr qreal kTick = 5;           // length of an axis tick
constexpr qreal kLabelGap = 4;       // between a category's label and its tick
constexpr qreal kNumberGap = 4;      // between the value axis's ticks and their numbers
constexpr qreal kTitleGap = 6;       // between the numbers and the axis title
constexpr qreal kBarShare = 0.7;     // of a category's band, the thickness of its bar
// A long label gives way to the bars: it gets at most this share of the width and is shortened.
constexpr qreal kMostLabelShare = 0.4;
constexpr int kCategoryPixels = 13;
const QColor kText(64, 64, 68);
const QColor kGrid(226, 226, 226);
const QColor kAxis(214, 214, 214);
const QColor kFace(Qt::white);

// The nearest of 1, 2 and 5 times a power of ten (or the first at or above x when ceiling); never below 1.
qint64 niceNumber(double x, bool ceiling) {
    if (x <= 1)
        return 1;
    qint64 power = 1;
    while (double(power) * 10 <= x)
        power *= 10;
    const double q = x / double(power);
    qint64 digit;
    if (ceiling)
        digit = q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10;
    else
        digit = q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10;
    return digit * power;
}
} // namespace

// The value axis of a chart in a scroll area, kept under the area's visible part.
class ValueAxisStrip : public QWidget {
public:
    ValueAxisStrip(BarChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize sizeHint() const override {
        const qreal h = m_chart ? m_chart->belowAxisHeight() : 0;
        return {160, int(std::ceil(h + kMarginBottom + kCardInset))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), palette().window());
        if (!m_chart)
            return;
        const BarChart::Geometry& g = m_chart->geometry();
        // The chart may be scrolled sideways: its x turned into this strip's.
        const qreal dx = m_chart->mapToGlobal(QPointF(0, 0)).x() - mapToGlobal(QPointF(0, 0)).x();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kFace);
        // The chart's face goes on down to here; only its lower corners are round.
        const QRectF face(g.card.left() + dx, -kCardRadius, g.card.width(),
                          height() - kCardInset + kCardRadius);
        p.drawRoundedRect(face, kCardRadius, kCardRadius);
        m_chart->paintTicksAndTitle(p, 0, dx);
    }

private:
    QPointer<BarChart> m_chart;
};

AxisTicks niceAxisTicks(int most, int intervals) {
    const qint64 reach = std::max(most, 1);
    const qint64 range = niceNumber(double(reach), true);
    const qint64 step = niceNumber(double(range) / std::max(intervals, 1), false);
    const qint64 top = (reach + step - 1) / step * step;
    return {int(step), int(std::min<qint64>(top, std::numeric_limits<int>::max()))};
}

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ticks = niceAxisTicks(0);
}

void BarChart::setSeries(const QList<Series>& series) {
    m_series = series;
    invalidate();
}

void BarChart::setData(const QStringList& categories, const QList<QList<int>>& values) {
    m_categories = categories;
    m_values = values;
    m_values.resize(categories.size());
    qint64 most = 0;
    for (const QList<int>& row : std::as_const(m_values)) {
        qint64 sum = 0;
        for (int v : row)
            sum += std::max(v, 0);
        most = std::max(most, sum);
    }
    m_ticks = niceAxisTicks(int(std::min<qint64>(most, std::numeric_limits<int>::max() / 2)));
    m_widestLabel = -1;
    invalidate();
}

void BarChart::setAxisTitle(const QString& title) {
    m_axisTitle = title;
    invalidate();
}

QStringList BarChart::seriesNames() const {
    QStringList out;
    for (const Series& s : m_series)
        out << s.name;
    return out;
}

QList<QColor> BarChart::seriesColours() const {
    QList<QColor> out;
    for (const Series& s : m_series)
        out << s.colour;
    return out;
}

int BarChart::value(int category, int series) const {
    return std::max(0, m_values.value(category).value(series, 0));
}

QRectF BarChart::categoryBand(int category) const {
    const Geometry& g = geometry();
    if (category < 0 || category >= m_categories.size())
        return {};
    return {g.plot.left(), g.plot.top() + category * g.band, g.plot.width(), g.band};
}

QWidget* BarChart::createValueAxis(QWidget* parent) {
    m_axis = new ValueAxisStrip(this, parent);
    m_axis->setObjectName(objectName() + QStringLiteral("_数值轴"));
    m_axis->setAccessibleName(m_axisTitle);
    invalidate();
    return m_axis;
}

void BarChart::invalidate() {
    m_geometryValid = false;
    update();
    if (m_axis)
        m_axis->update();
}

void BarChart::resizeEvent(QResizeEvent* event) {
    m_geometryValid = false;
    QWidget::resizeEvent(event);
    if (m_axis)
        m_axis->update();
}

void BarChart::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_axis)
        m_axis->update();
}

void BarChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_widestLabel = -1;
        m_geometryValid = false;
    }
    QWidget::changeEvent(event);
}

QFont BarChart::categoryFont() const {
    QFont f = font();
    f.setPixelSize(kCategoryPixels);
    return f;
}

QFont BarChart::titleFont() const {
    QFont f = font();
    f.setBold(true);
    return f;
}

const BarChart::Geometry& BarChart::geometry() const {
    if (m_geometryValid)
        return m_geometry;
    if (m_widestLabel < 0) {
        const QFontMetricsF names(categoryFont());
        m_widestLabel = 0;
        for (const QString& c : m_categories)
            m_widestLabel = std::max(m_widestLabel, names.horizontalAdvance(c));
    }
    const QFontMetricsF text(font());
    Geometry g;
    // With the axis apart the face runs on into it: no lower margin, no lower corners.
    g.card = QRectF(rect()).adjusted(kCardInset, kCardInset, -kCardInset, m_axis ? kCardRadius : -kCardInset);
    const QRectF content = g.card.adjusted(kMarginLeft, kMarginTop, -kMarginRight, -kMarginBottom);
    g.legend = QRectF(content.left(), content.top(), content.width(), text.height() + 2 * kLegendPadding);
    g.labelWidth = std::ceil(std::min(m_widestLabel, std::max<qreal>(0, content.width()) * kMostLabelShare));
    // The top tick's number is centred on the plot's right edge and must not run off the face.
    const qreal halfTopNumber = text.horizontalAdvance(QString::number(m_ticks.top)) / 2;
    const qreal left = content.left() + g.labelWidth + kLabelGap + kTick + 1;
    const qreal right = content.right() - halfTopNumber;
    const qreal top = g.legend.bottom();
    // The last row's lower edge stays inside the widget, where the axis line is drawn.
    const qreal bottom = m_axis ? height() - 1 : content.bottom() - belowAxisHeight();
    g.plot = QRectF(left, top, std::max<qreal>(0, right - left), std::max<qreal>(0, bottom - top));
    g.band = m_categories.isEmpty() ? 0 : g.plot.height() / m_categories.size();
    m_geometry = g;
    m_geometryValid = true;
    return m_geometry;
}

qreal BarChart::belowAxisHeight() const {
    return kTick + kNumberGap + QFontMetricsF(font()).height() + kTitleGap +
           QFontMetricsF(titleFont()).height();
}

qreal BarChart::xOf(qint64 value) const {
    const QRectF& plot = geometry().plot;
    return plot.left() + plot.width() * qreal(value) / std::max(m_ticks.top, 1);
}

void BarChart::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect();
    QPainter p(this);
    p.fillRect(exposed, palette().window());
    const Geometry& g = geometry();
    p.setRenderHint(QPainter::Antialiasing);
    // A chart for many people is tall: the rounded face is only drawn as a shape where a corner shows.
    const QRectF face = g.card.intersected(QRectF(exposed));
    if (!face.isEmpty()) {
        const bool corner = exposed.top() < g.card.top() + kCardRadius ||
                            exposed.bottom() + 1 > g.card.bottom() - kCardRadius;
        if (corner) {
            p.setPen(Qt::NoPen);
            p.setBrush(kFace);
            p.drawRoundedRect(g.card, kCardRadius, kCardRadius);
        } else {
            p.fillRect(face, kFace);
        }
    }
    paintLegend(p, exposed);
    paintRows(p, exposed);
    paintValueAxis(p, exposed);
}

void BarChart::paintLegend(QPainter& p, const QRect& exposed) const {
    const Geometry& g = geometry();
    if (!g.legend.intersects(QRectF(exposed)) || m_series.isEmpty())
        return;
    const QFontMetricsF fm(font());
    qreal width = 0;
    for (const Series& s : m_series)
        width += kMarker + kMarkerGap + fm.horizontalAdvance(s.name);
    width += kEntryGap * (m_series.size() - 1);
    qreal x = g.legend.center().x() - width / 2;
    const qreal middle = g.legend.center().y();
    p.setFont(font());
    for (const Series& s : m_series) {
        p.fillRect(QRectF(std::round(x), std::round(middle - kMarker / 2), kMarker, kMarker), s.colour);
        x += kMarker + kMarkerGap;
        const qreal w = fm.horizontalAdvance(s.name);
        p.setPen(kText);
        p.drawText(QRectF(x, g.legend.top(), w + 1, g.legend.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   s.name);
        x += w + kEntryGap;
    }
}

void BarChart::paintRows(QPainter& p, const QRect& exposed) const {
    const Geometry& g = geometry();
    const QRectF& plot = g.plot;
    if (plot.height() <= 0)
        return;
    // The grid and the axis lines, only over the exposed height.
    const qreal from = std::max(plot.top(), qreal(exposed.top()));
    const qreal to = std::min(plot.bottom(), qreal(exposed.bottom() + 1));
    if (from < to) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(kGrid);
        for (qint64 t = m_ticks.step; t <= m_ticks.top; t += m_ticks.step) {
            const int x = int(std::floor(xOf(t)));
            p.drawLine(QPointF(x, from), QPointF(x, to));
        }
        p.setPen(kAxis);
        const int axisX = int(std::floor(plot.left()));
        p.drawLine(QPointF(axisX, from), QPointF(axisX, to));
        p.setRenderHint(QPainter::Antialiasing);
    }
    const int count = int(m_categories.size());
    if (count == 0 || g.band <= 0)
        return;
    // The rows the exposed area touches, and one more each way for a label taller than its band.
    const int first = std::max(0, int(std::floor((exposed.top() - plot.top()) / g.band)) - 1);
    const int last = std::min(count - 1, int(std::floor((exposed.bottom() + 1 - plot.top()) / g.band)) + 1);
    const QFont names = categoryFont();
    const QFontMetricsF fm(names);
    p.setFont(names);
    for (int i = first; i <= last; ++i) {
        const qreal top = plot.top() + i * g.band;
        // The line above each row; the last row's lower edge is the value axis.
        p.setRenderHint(QPainter::Antialiasing, false);
        const int y = int(std::floor(top));
        p.setPen(kGrid);
        p.drawLine(QPointF(plot.left() + 1, y), QPointF(plot.right(), y));
        p.setPen(kAxis);
        p.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        if (i == count - 1)
            p.drawLine(QPointF(plot.left() - kTick, std::floor(plot.bottom())),
                       QPointF(plot.left(), std::floor(plot.bottom())));
        p.setRenderHint(QPainter::Antialiasing);

        const qreal thickness = g.band * kBarShare;
        const qreal barTop = top + (g.band - thickness) / 2;
        qint64 sum = 0;
        for (int s = 0; s < m_series.size(); ++s) {
            const int v = value(i, s);
            if (v == 0)
                continue;
            const qreal x0 = xOf(sum);
            sum += v;
            p.fillRect(QRectF(x0, barTop, xOf(sum) - x0, thickness), m_series[s].colour);
        }

        const QRectF label(plot.left() - kTick - kLabelGap - g.labelWidth, top, g.labelWidth, g.band);
        p.setPen(kText);
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(m_categories[i], Qt::ElideRight, g.labelWidth));
    }
}

void BarChart::paintValueAxis(QPainter& p, const QRect& exposed) const {
    const Geometry& g = geometry();
    const QRectF& plot = g.plot;
    if (exposed.bottom() + 1 < plot.bottom() - 1)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kAxis);
    const qreal y = std::floor(plot.bottom());
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_axis)
        paintTicksAndTitle(p, y, 0);
}

void BarChart::paintTicksAndTitle(QPainter& p, qreal y, qreal dx) const {
    const QRectF& plot = geometry().plot;
    const QFontMetricsF fm(font());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font());
    const qreal numbersTop = y + kTick + kNumberGap;
    for (qint64 t = 0; t <= m_ticks.top; t += m_ticks.step) {
        const qreal x = std::floor(xOf(t) + dx);
        p.setPen(kAxis);
        p.drawLine(QPointF(x, y), QPointF(x, y + kTick));
        const QString number = QString::number(t);
        const qreal w = fm.horizontalAdvance(number);
        p.setPen(kText);
        p.drawText(QRectF(x - w / 2 - 1, numbersTop, w + 2, fm.height()), Qt::AlignCenter, number);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(titleFont());
    p.setPen(kText);
    p.drawText(QRectF(plot.left() + dx, numbersTop + fm.height() + kTitleGap, plot.width(),
                      QFontMetricsF(titleFont()).height()),
               Qt::AlignCenter, m_axisTitle);
}
