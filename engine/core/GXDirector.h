#pragma once
// The engine's singleton that owns the GL view, the scene stack and the main loop. Each frame,
// drawScene works out the time step, ticks the scheduler, switches to a pending scene, draws the
// running scene under the orientation transform and presents the frame. The kinds differ only in
// what drives the frame: a repeating timer, a loop pumping the run loop, a worker thread asking the
// main thread to draw, or the display link.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class EAGLView;
class GXLabelAtlas;
class GXNode;
class GXScene;

namespace platform
{
class DisplayLink;
class Thread;
class Timer;
} // namespace platform

enum
{
    kGXDirectorProjection2D = 0,
    kGXDirectorProjection3D = 1,
    kGXDirectorProjectionCustom = 2,
    kGXDirectorProjectionDefault = kGXDirectorProjection3D,
};

enum
{
    kGXDirectorTypeNSTimer = 0,
    kGXDirectorTypeMainLoop = 1,
    kGXDirectorTypeThreadMainLoop = 2,
    kGXDirectorTypeDisplayLink = 3,
    kGXDirectorTypeDefault = kGXDirectorTypeNSTimer,
};

enum
{
    kGXDeviceOrientationPortrait = 1,
    kGXDeviceOrientationPortraitUpsideDown = 2,
    kGXDeviceOrientationLandscapeLeft = 3,
    kGXDeviceOrientationLandscapeRight = 4,
};

// Answers updateProjection for the custom projection kind.
class GXProjectionProtocol : public platform::Object
{
public:
    virtual void updateProjection() = 0;
};

class GXDirector : public platform::Object
{
public:
    // The shared director; made as a timer director on first use.
    [[nodiscard]] static GXDirector* sharedDirector();
    // Makes the shared director of the given kind. Answers true when a director of some kind exists
    // afterwards (an existing one keeps its kind); false for an unknown type or when the display
    // link is not available on this system.
    static bool setDirectorType(int type);
    // The kind of director made when none was asked for: the timer director.
    [[nodiscard]] static int defaultDirector() { return kGXDirectorTypeDefault; }
    // Ends and drops the shared director (tests and the host's shutdown).
    static void purgeSharedDirector();

    ~GXDirector() override;
    GXDirector(const GXDirector&) = delete;
    GXDirector& operator=(const GXDirector&) = delete;

    // --- scenes ---
    void runWithScene(GXScene* scene);
    void pushScene(GXScene* scene);
    void popScene();
    // On an empty stack this runs the scene (as runWithScene).
    void replaceScene(GXScene* scene);
    void end();

    [[nodiscard]] GXScene* runningScene() const;
    [[nodiscard]] bool isPaused() const { return isPaused_; }
    [[nodiscard]] bool sendCleanupToScene() const { return sendCleanupToScene_; }
    [[nodiscard]] GXNode* notificationNode() const;
    void setNotificationNode(GXNode* node);

    // --- frames ---
    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    [[nodiscard]] double animationInterval() const { return animationInterval_; }
    virtual void setAnimationInterval(double interval) { animationInterval_ = interval; }
    void pause();
    void resume();
    virtual void drawScene() {}
    void calculateDeltaTime();
    [[nodiscard]] gxTime deltaTime() const { return dt; }
    void showFPS();
    void setNextScene();
    [[nodiscard]] bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool show) { displayFPS_ = show; }
    [[nodiscard]] float frameRate() const { return frameRate_; }
    [[nodiscard]] bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }

    // --- view and GL ---
    [[nodiscard]] EAGLView* openGLView() const;
    virtual void setOpenGLView(EAGLView* view);
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    [[nodiscard]] int projection() const { return projection_; }
    virtual void setProjection(int projection) { projection_ = projection; }
    [[nodiscard]] GXProjectionProtocol* projectionDelegate() const;
    void setProjectionDelegate(GXProjectionProtocol* delegate);
    virtual void reshapeProjection(CGSize newWindowSize);
    [[nodiscard]] float getZEye() const;
    [[nodiscard]] virtual CGSize winSize() const { return winSizeInPoints_; }
    [[nodiscard]] virtual CGSize winSizeInPixels() const { return winSizeInPixels_; }
    [[nodiscard]] CGSize displaySizeInPixels() const { return winSizeInPixels_; }
    [[nodiscard]] virtual CGPoint convertToGL(CGPoint p) const { return CGPointZero; }
    [[nodiscard]] virtual CGPoint convertToUI(CGPoint p) const { return CGPointZero; }
    void purgeCachedData();

    [[nodiscard]] platform::Thread* runningThread() const { return runningThread_; }

protected:
    GXDirector();
    template <class T> static GXDirector* sharedDirectorOf();

    // Stores the wall-clock time as the time of the last frame.
    void storeCurrentTime();
    // The frame-rate counter's label, at the present content scale.
    void makeFPSLabel();

    platform::Ref<EAGLView> openGLView_;
    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval_ = 1.0 / 60;
    bool displayFPS_ = false;
    std::uint32_t frames_ = 0;
    gxTime accumDt_ = 0.f;
    float frameRate_ = 0.f;
    platform::Ref<GXLabelAtlas> FPSLabel_;
    // Written on the main thread, read by the threaded director's worker.
    std::atomic<bool> isPaused_{false};
    platform::Ref<GXScene> runningScene_;
    platform::Ref<GXNode> notificationNode_;
    platform::Ref<GXScene> nextScene_;
    bool sendCleanupToScene_ = false;
    std::vector<platform::Ref<GXScene>> scenesStack_;
    // Wall-clock time of the previous frame, whole seconds and microseconds.
    long long lastSeconds_ = 0;
    long long lastMicros_ = 0;
    gxTime dt = 0.f;
    bool nextDeltaTimeZero_ = false;
    int projection_ = kGXDirectorProjectionDefault;
    platform::Ref<GXProjectionProtocol> projectionDelegate_;
    CGSize winSizeInPoints_{};
    CGSize winSizeInPixels_{};
    platform::Thread* runningThread_ = nullptr;

    static GXDirector* s_sharedDirector;
};

// The phone specifics: orientation, content scale, the real frame and projection.
class GXDirectorIOS : public GXDirector
{
public:
    void drawScene() override;
    void setProjection(int projection) override;
    void reshapeProjection(CGSize newWindowSize) override;
    void setOpenGLView(EAGLView* view) override;

    [[nodiscard]] CGSize winSize() const override;
    [[nodiscard]] CGSize winSizeInPixels() const override;
    [[nodiscard]] CGPoint convertToGL(CGPoint p) const override;
    // Points in, points out.
    [[nodiscard]] CGPoint convertToUI(CGPoint p) const override;

    [[nodiscard]] int deviceOrientation() const { return deviceOrientation_; }
    void setDeviceOrientation(int orientation);
    void applyOrientation();
    bool enableRetinaDisplay(bool enable);
    [[nodiscard]] float contentScaleFactor() const;
    void setContentScaleFactor(float scale);
    void updateContentScaleFactor();

protected:
    GXDirectorIOS();

    int deviceOrientation_ = kGXDeviceOrientationPortrait;
    bool isContentScaleSupported_ = false;
};

class GXDirectorTimer : public GXDirectorIOS
{
public:
    static GXDirector* sharedDirector();
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    void mainLoop();

protected:
    friend class GXDirector;
    GXDirectorTimer() = default;
    ~GXDirectorTimer() override;
    platform::Ref<platform::Timer> animationTimer;
};

class GXDirectorFast : public GXDirectorIOS
{
public:
    static GXDirector* sharedDirector();
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    void mainLoop();

protected:
    friend class GXDirector;
    GXDirectorFast() = default;
    std::atomic<bool> isRunning{false};
};

class GXDirectorFastThreaded : public GXDirectorIOS
{
public:
    static GXDirector* sharedDirector();
    void startAnimation() override;
    // Stops and joins the worker thread.
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    void mainLoop();

protected:
    friend class GXDirector;
    GXDirectorFastThreaded() = default;
    ~GXDirectorFastThreaded() override;
    std::atomic<bool> isRunning{false};
    platform::Ref<platform::Thread> thread_;
    std::mutex waitMutex_;
    std::condition_variable wake_;
};

class GXDirectorDisplayLink : public GXDirectorIOS
{
public:
    static GXDirector* sharedDirector();
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    void mainLoop();

protected:
    friend class GXDirector;
    GXDirectorDisplayLink() = default;
    ~GXDirectorDisplayLink() override;
    platform::Ref<platform::DisplayLink> displayLink;
};
