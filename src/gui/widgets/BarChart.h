#pragma once
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

// The ticks of a value axis that starts at 0: 0, step, 2 × step … top, all whole numbers.
struct AxisTicks {
    int step = 1;
    int top = 1;
    bool operator==(const AxisTicks&) const = default;
};

// Round ticks for an axis that has to reach `most` (0 or more): a step of 1, 2 or 5 times a power of ten,
// about `intervals` of them, the top the first tick at or above `most`. Counts have no fractions, so the
// step is never below 1 and an axis for 0 runs to 1.
AxisTicks niceAxisTicks(int most, int intervals = 4);

// A horizontal stacked bar chart painted by hand: the categories from the top down, each with one value per
// series, stacked from the left; the legend on top, the categories' labels on the left (shortened with "…"
// when there is no room) and a value axis with a title at the bottom. The plot fills the height the widget
// is given, so its owner sets the height that gives each category the room it should have. Only the rows
// inside the area being painted are drawn, so a long chart in a scroll area stays quick.
class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor colour;
    };

    explicit BarChart(QWidget* parent = nullptr);

    void setSeries(const QList<Series>& series);
    // values[i] holds one value per series for categories[i]; missing values count as 0, negative ones too.
    void setData(const QStringList& categories, const QList<QList<int>>& values);
    void setAxisTitle(const QString& title);

    const QStringList& categories() const { return m_categories; }
    QStringList seriesNames() const;
    QList<QColor> seriesColours() const;
    int value(int category, int series) const;
    AxisTicks ticks() const { return m_ticks; }
    // Where the bars of a category lie: its band across the whole plot, in the widget's coordinates.
    QRectF categoryBand(int category) const;
    // The value axis as a widget of its own, for a chart in a scroll area: placed right under the area, it
    // stays in sight while the rows scroll, its ticks under the bars. The chart then ends with its last row.
    // The caller owns and places it; its height is its sizeHint's.
    QWidget* createValueAxis(QWidget* parent);
    QWidget* valueAxis() const { return m_axis; }

    QSize sizeHint() const override { return {420, 300}; }
    QSize minimumSizeHint() const override { return {160, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    friend class ValueAxisStrip;
    struct Geometry {
        QRectF card;   // the white face the chart is drawn on
        QRectF legend; // the strip the legend is centred in
        QRectF plot;   // where the bars go
        qreal labelWidth = 0;
        qreal band = 0; // height of one category
    };
    const Geometry& geometry() const;
    void invalidate();
    QFont categoryFont() const;
    QFont titleFont() const;
    qreal xOf(qint64 value) const;

    void paintLegend(QPainter& p, const QRect& exposed) const;
    void paintRows(QPainter& p, const QRect& exposed) const;
    void paintValueAxis(QPainter& p, const QRect& exposed) const;
    // The ticks, numbers and title below the line at `y`; `dx` moves the chart's x into the painter's.
    void paintTicksAndTitle(QPainter& p, qreal y, qreal dx) const;
    qreal belowAxisHeight() const;

    QList<Series> m_series;
    QStringList m_categories;
    QList<QList<int>> m_values;
    QString m_axisTitle;
    AxisTicks m_ticks;
    mutable qreal m_widestLabel = -1; // -1 while it has to be measured again
    mutable bool m_geometryValid = false;
    mutable Geometry m_geometry;
    QPointer<QWidget> m_axis;
};
