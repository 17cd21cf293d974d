#pragma once

#include "services/media_converter_service.h"
#include "splitter/video_segment_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The splitter editor's state and the segment rules that edit it, apart from
// the page's widgets and player so that the rules are testable on their own.
// The operations change the fields only; the page pauses, seeks, scrolls and
// shows toasts around them.
struct SmartVideoSplitterScreenState
{
    bool isPlayerReady = false;
    double durationSeconds = 1.0; // always on the grid of tenths
    bool isDurationKnown = false; // from the opener or the player; exports wait for it
    double playheadSeconds = 0;
    bool isPlaying = false;
    bool isPreviewingSegment = false;
    bool isPreviewingTail = false;
    std::optional<double> previewStopAt;
    bool isCustomCap = false;
    double safetyCapSeconds = 90; // not above 0: free cutting
    QString customSafetyText;     // the custom cap field's text
    bool capStopSuppressed = false;
    QList<EditableVideoSegment> segments;
    int selectedIndex = 0;
    double zoom = 1;
    QList<QByteArray> thumbnails;
    bool isExporting = false;
    double exportProgress = 0;
    int exportPartNumber = 0;
    int exportPartCount = 0;

    // The state a page opens with: the opener's duration (1.0 when it has
    // none) as one segment, and the opener's cap (90 below 1).
    static SmartVideoSplitterScreenState opening(double initialDurationSeconds, int capSeconds);

    bool hasCap() const { return safetyCapSeconds > 0; }
    int selectedSegmentIndex() const; // clamped to the list
    const EditableVideoSegment &selectedSegment() const { return segments.at(selectedSegmentIndex()); }
    int includedCount() const;
    int findSegmentIndexForTime(double seconds) const;
    // Pixels the whole video takes on the moving timeline at this zoom.
    double timelineTrackWidth() const;

    // A duration the player read after opening (whole milliseconds, from 1).
    void adoptOpenedDuration(qint64 durationMs);
    // A duration event of the player; false when it changed nothing.
    bool adoptReportedDuration(qint64 durationMs);

    // False when the playhead lies within 0.5 s of the segment's edges.
    bool splitAtPlayhead();
    // The merged length and the remainder beyond the cap (0 when none).
    std::pair<double, double> previewMergeResult(int i, int j) const;
    struct MergeOutcome
    {
        double startSeconds = 0; // where the merged segment starts
        double remainderSeconds = 0; // > 0.05: left as a segment of its own
    };
    std::optional<MergeOutcome> mergeAdjacentPair(int i, int j);
    // The new boundary; none for a boundary index that is not one.
    std::optional<double> dragBoundary(int boundaryIndex, double deltaSeconds);
    void toggleIncluded();
    void resetAllSplits();
    void applyInitialGridSplits();

    void selectPresetCap();
    void selectCustomCap();
    void setCap(double seconds);

    // The time ranges that an export cuts: included segments of 0.3 s and
    // more, those longer than the cap in chunks of the cap.
    QList<TimeRange> exportRanges() const;

    // The playhead as a forward seek may place it: held at the selected
    // segment's cap limit when the segment reaches past it.
    double clampedSeekTarget(double seconds, bool enforceSafetyClamp) const;
    // The cap limit of segment i when the segment reaches past it (the cap
    // stop and the play refusal), else none.
    std::optional<double> capStopLimit(int index) const;
    // Where a preview of the selected segment starts and stops.
    std::pair<double, double> previewRange(bool tail) const;

    // Texts of the toasts and the merge dialog.
    static QString capWhole(double capSeconds);
    QString mergeToast(int i, const MergeOutcome &outcome) const;
    QString capStopToast() const;
    QString playRefusedToast() const;
};

namespace SplitterTexts {
inline const QString splitTooClose = QStringLiteral("حرك التايم لاين بمسافة 0.5 ثانية على الأقل عن أطراف الجزء لإجراء القص");
inline const QString nothingToExport = QStringLiteral("يرجى تضمين جزء واحد على الأقل للتصدير");
inline const QString exportFailed = QStringLiteral("تعذر تقطيع الأجزاء المحددة");
inline const QString title = QStringLiteral("محرر التقطيع - OT");
} // namespace SplitterTexts
