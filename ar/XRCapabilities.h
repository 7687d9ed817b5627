/*
 * Holds three independent answers about an AR engine, each an enum that starts as UNSPECIFIED.
 * They are set through the constructor or the public fields and read through predicates that each
 * compare one field with one exact value.
 */
#pragma once

namespace wf {

// What the device's AR engine can do.
struct XRCapabilities {
    enum class PositionTracking : int {
        UNSPECIFIED = 0,
        ROTATION_AND_POSITION = 1,
        ROTATION_AND_POSITION_NO_SCALE = 2,
    };
    enum class SurfaceEstimation : int {
        UNSPECIFIED = 0,
        FIXED_SURFACES = 1,
        HORIZONTAL_ONLY = 2,
        HORIZONTAL_AND_VERTICAL = 3,
    };
    enum class TargetImageDetection : int {
        UNSPECIFIED = 0,
        UNSUPPORTED = 1,
        FIXED_SIZE_IMAGE_TARGET = 2,
    };

    XRCapabilities() = default;
    XRCapabilities(PositionTracking p, SurfaceEstimation s, TargetImageDetection t)
        : positionTracking(p), surfaceEstimation(s), targetImageDetection(t) {}

    PositionTracking positionTracking = PositionTracking::UNSPECIFIED;
    SurfaceEstimation surfaceEstimation = SurfaceEstimation::UNSPECIFIED;
    TargetImageDetection targetImageDetection = TargetImageDetection::UNSPECIFIED;

    // False for ROTATION_AND_POSITION_NO_SCALE too; code that accepts either kind must ask both
    // predicates.
    bool IsPositionTrackingRotationAndPosition() const {
        return positionTracking == PositionTracking::ROTATION_AND_POSITION;
    }
    bool IsPositionTrackingRotationAndPositionNoScale() const {
        return positionTracking == PositionTracking::ROTATION_AND_POSITION_NO_SCALE;
    }
    bool IsSurfaceEstimationFixedSurfaces() const {
        return surfaceEstimation == SurfaceEstimation::FIXED_SURFACES;
    }
    // An exact match, not a minimum: HORIZONTAL_AND_VERTICAL gives false here.
    bool IsSurfaceEstimationHorizontalOnly() const {
        return surfaceEstimation == SurfaceEstimation::HORIZONTAL_ONLY;
    }
    bool IsSurfaceEstimationHorizontalAndVertical() const {
        return surfaceEstimation == SurfaceEstimation::HORIZONTAL_AND_VERTICAL;
    }
    // UNSPECIFIED gives false here and in the next predicate, so false alone does not mean that
    // detection is supported.
    bool IsTargetImageDetectionUnsupported() const {
        return targetImageDetection == TargetImageDetection::UNSUPPORTED;
    }
    bool IsTargetImageDetectionFixedSizeImageTarget() const {
        return targetImageDetection == TargetImageDetection::FIXED_SIZE_IMAGE_TARGET;
    }

    // The defaulted comparison covers all three fields and takes in any field added later.
    bool operator==(const XRCapabilities&) const = default;
};

}  // namespace wf
