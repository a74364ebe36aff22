/*
 * Runs the frame loop: each frame measures the elapsed time, ticks the scheduler, switches to a
 * waiting scene, then draws the running scene, the notification node and the frame counter. Scene
 * calls only change the stack and set nextScene_; the switch itself happens inside drawScene. The
 * subclasses differ in what drives drawScene: a timer, a loop on the main thread, a worker thread
 * or a display link. Window sizes are kept in points and in pixels, unrotated, and orientation is
 * applied when they are read or drawn.
 */
#include "engine/core/GXDirector.h"
#include "engine/core/GXLabelBMFont.h"

#include "engine/base/GXScheduler.h"
#include "engine/base/gxGLU.h"
#include "engine/base/gxMacros.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXAnimationCache.h"
#include "engine/core/GXLabelAtlas.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSpriteFrameCache.h"
#include "engine/core/GXTexture2D.h"
#include "engine/core/GXTextureCache.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Thread.h"
#include "platform/gl/DisplayLink.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

using platform::Ref;

GXDirector* GXDirector::s_sharedDirector = nullptr;

namespace gx
{
// The system version the platform reports.
std::string systemVersion()
{
    return platform::Device::currentDevice()->systemVersion();
}
} // namespace gx

// ---------------------------------------------------------------------------------------------------
// Making the director

template <class T> GXDirector* GXDirector::sharedDirectorOf()
{
    // The first call decides the kind of director. While one exists, it is returned whatever T is,
    // so the kind has to be chosen before anything else asks for the shared director.
    if (!s_sharedDirector)
    {
        s_sharedDirector = new T();
        s_sharedDirector->retain();
    }
    return s_sharedDirector;
}

GXDirector* GXDirector::sharedDirector()
{
    return sharedDirectorOf<GXDirectorTimer>();
}
GXDirector* GXDirectorTimer::sharedDirector()
{
    return sharedDirectorOf<GXDirectorTimer>();
}
GXDirector* GXDirectorFast::sharedDirector()
{
    return sharedDirectorOf<GXDirectorFast>();
}
GXDirector* GXDirectorFastThreaded::sharedDirector()
{
    return sharedDirectorOf<GXDirectorFastThreaded>();
}
GXDirector* GXDirectorDisplayLink::sharedDirector()
{
    return sharedDirectorOf<GXDirectorDisplayLink>();
}

// Picks the kind by making the shared director through the matching class. False means that the
// kind is unknown or that the system is too old for it, and that nothing was made.
bool GXDirector::setDirectorType(int type)
{
    switch (type)
    {
    case kGXDirectorTypeNSTimer:
        GXDirectorTimer::sharedDirector();
        return true;
    case kGXDirectorTypeMainLoop:
        GXDirectorFast::sharedDirector();
        return true;
    case kGXDirectorTypeThreadMainLoop:
        GXDirectorFastThreaded::sharedDirector();
        return true;
    case kGXDirectorTypeDisplayLink:
        // The versions are compared as numbers because plain text order would place "10.0" before
        // "3.1".
        if (platform::compareNumeric(gx::systemVersion(), "3.1") == platform::ComparisonResult::Ascending)
            return false;
        GXDirectorDisplayLink::sharedDirector();
        return true;
    default:
        // Nothing is made for an unknown kind: saying yes would leave the caller without a director
        // of the kind it asked for and without a reason to fall back.
        return false;
    }
}

void GXDirector::purgeSharedDirector()
{
    if (GXDirector* d = s_sharedDirector)
    {
        // The shared pointer stays set during end(), so code called from there that asks for the
        // director gets this one instead of making a second.
        d->end();
        s_sharedDirector = nullptr;
        d->release();
    }
}

GXDirector::GXDirector()
{
    scenesStack_.reserve(10);
}

GXDirector::~GXDirector()
{
    // Clears the pointer only when it refers to this object, so destroying another instance leaves
    // the shared one in place.
    if (s_sharedDirector == this)
        s_sharedDirector = nullptr;
}

GXDirectorIOS::GXDirectorIOS()
{
    __gxContentScaleFactor = 1.f;
    runningThread_ = platform::Thread::current();
}

// ---------------------------------------------------------------------------------------------------
// Accessors

GXScene* GXDirector::runningScene() const
{
    return runningScene_.get();
}
GXNode* GXDirector::notificationNode() const
{
    return notificationNode_.get();
}
void GXDirector::setNotificationNode(GXNode* node)
{
    notificationNode_ = Ref<GXNode>(node);
}
EAGLView* GXDirector::openGLView() const
{
    return openGLView_.get();
}
GXProjectionProtocol* GXDirector::projectionDelegate() const
{
    return projectionDelegate_.get();
}
void GXDirector::setProjectionDelegate(GXProjectionProtocol* delegate)
{
    projectionDelegate_ = Ref<GXProjectionProtocol>(delegate);
}

// ---------------------------------------------------------------------------------------------------
// Scenes

void GXDirector::runWithScene(GXScene* scene)
{
    if (!scene)
        return;
    // The scene only becomes the waiting one here; it is entered by the first frame after the
    // animation starts.
    pushScene(scene);
    startAnimation();
}

void GXDirector::pushScene(GXScene* scene)
{
    if (!scene)
        return;
    // The scene underneath stays on the stack and may come back through popScene, so it is exited
    // without cleanup.
    sendCleanupToScene_ = false;
    scenesStack_.emplace_back(scene);
    nextScene_ = Ref<GXScene>(scene);
}

void GXDirector::replaceScene(GXScene* scene)
{
    if (!scene)
        return;
    // With nothing on the stack there is no top entry to overwrite, so this acts as the first run
    // and also starts the animation.
    if (scenesStack_.empty())
    {
        runWithScene(scene);
        return;
    }
    // The replaced scene leaves the stack for good, so it is cleaned up after its exit.
    sendCleanupToScene_ = true;
    scenesStack_.back() = Ref<GXScene>(scene);
    nextScene_ = Ref<GXScene>(scene);
}

// Drops the top scene and makes the one below it wait for the next frame. Popping the last scene
// ends the director, which also releases the view and purges the shared caches.
void GXDirector::popScene()
{
    if (scenesStack_.empty())
        return;
    scenesStack_.pop_back();
    if (scenesStack_.empty())
        end();
    else
    {
        sendCleanupToScene_ = true;
        nextScene_ = scenesStack_.back();
    }
}

// Makes the waiting scene the running one. A scene that is a SceneHandOver changes which callbacks
// are sent: when one comes in, the old scene gets no onExit or cleanup here, and when one goes
// out, the new scene gets no onEnter here. From plain scene A to plain scene B the order is A
// exit, A cleanup if asked for, B enter, B transition finished.
void GXDirector::setNextScene()
{
    const bool runningIsTransition = runningScene_ && dynamic_cast<gx::SceneHandOver*>(runningScene_.get());
    const bool newIsTransition = nextScene_ && dynamic_cast<gx::SceneHandOver*>(nextScene_.get());

    // This extra reference keeps the old scene alive when runningScene_ is overwritten below,
    // until the function returns.
    Ref<GXScene> previous = runningScene_;
    if (!newIsTransition && previous)
    {
        previous->onExit();
        if (sendCleanupToScene_)
            previous->cleanup();
    }
    runningScene_ = std::move(nextScene_);
    nextScene_.reset();
    if (!runningIsTransition && runningScene_)
    {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

// Shuts everything down, from popScene when the stack runs empty or from purgeSharedDirector. The
// running scene exits and cleans up while the scheduler, action manager and caches still exist,
// and only then are those purged. The view is released too, so it has to be set again before the
// director can show anything.
void GXDirector::end()
{
    // The phone kinds drop every touch delegate first.
    if (dynamic_cast<GXDirectorIOS*>(this))
        GXTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    // Moving the scene out empties runningScene_ before the callbacks run, so a nested end() does
    // not exit it twice, while the local reference keeps it alive.
    if (Ref<GXScene> running = std::move(runningScene_))
    {
        running->onExit();
        running->cleanup();
    }
    nextScene_.reset();
    scenesStack_.clear();
    stopAnimation();
    FPSLabel_.reset();
    projectionDelegate_.reset();
    GXLabelBMFont::purgeCachedData();
    GXAnimationCache::purgeSharedAnimationCache();
    GXSpriteFrameCache::purgeSharedSpriteFrameCache();
    GXScheduler::purgeSharedScheduler();
    GXActionManager::purgeSharedManager();
    GXTextureCache::purgeSharedTextureCache();
    openGLView_.reset();
}

void GXDirector::purgeCachedData()
{
    GXLabelBMFont::purgeCachedData();
    GXTextureCache::sharedTextureCache()->removeUnusedTextures();
}

// ---------------------------------------------------------------------------------------------------
// Frames

void GXDirector::calculateDeltaTime()
{
    // Whole seconds and microseconds are kept apart and subtracted as integers, because a float
    // cannot hold a wall time finely enough. From 10 s 900000 to 11 s 100000 the result is 1 +
    // (-0.8) = 0.2 s.
    const double now = platform::clock().wallTime();
    const auto seconds = static_cast<long long>(std::floor(now));
    const auto micros = static_cast<long long>((now - static_cast<double>(seconds)) * 1e6);
    if (nextDeltaTimeZero_)
    {
        // Used to start a frame without a time step; the flag serves one frame and clears itself.
        dt = 0.f;
        nextDeltaTimeZero_ = false;
    }
    else
    {
        dt = static_cast<float>(seconds - lastSeconds_) +
             static_cast<float>(micros - lastMicros_) / 1000000.0f;
        // The wall clock can be set back, which would give a negative step; such a frame counts as
        // zero. The negated test also catches NaN.
        if (!(dt > 0.f))
            dt = 0.f;
    }
    lastSeconds_ = seconds;
    lastMicros_ = micros;
}

// Moves the reference time to now, so that time spent stopped or paused does not appear as one
// large step in the next frame.
void GXDirector::storeCurrentTime()
{
    const double now = platform::clock().wallTime();
    lastSeconds_ = static_cast<long long>(std::floor(now));
    lastMicros_ = static_cast<long long>((now - static_cast<double>(lastSeconds_)) * 1e6);
}

void GXDirector::pause()
{
    // A second pause would save the slow interval as the old one, and resume() could not bring
    // back the real rate.
    if (isPaused_)
        return;
    // Saved first, because setAnimationInterval may overwrite animationInterval_. Frames go on at
    // four a second for the kinds that honour the interval; the scheduler is not ticked while
    // paused.
    oldAnimationInterval_ = animationInterval_;
    setAnimationInterval(1.0 / 4.0);
    isPaused_ = true;
}

void GXDirector::resume()
{
    if (!isPaused_)
        return;
    setAnimationInterval(oldAnimationInterval_);
    // Leaves the pause out of the next delta time.
    storeCurrentTime();
    isPaused_ = false;
    dt = 0.f;
}

void GXDirector::showFPS()
{
    ++frames_;
    accumDt_ += dt;
    // The rate is averaged over more than a tenth of a second to keep the number readable. With 30
    // ms frames the sum passes the limit at the fourth, 0.12 s, and the counter shows 4 / 0.12 =
    // 33.3.
    if (accumDt_ > 0.1f)
    {
        frameRate_ = static_cast<float>(frames_) / accumDt_;
        frames_ = 0;
        accumDt_ = 0.f;
        if (FPSLabel_)
            FPSLabel_->setString(platform::format("%.1f", frameRate_));
    }
    // Its own drawing, without the node transform: the counter sits at the frame's origin.
    if (FPSLabel_)
        FPSLabel_->draw();
}

// ---------------------------------------------------------------------------------------------------
// View and GL

void GXDirector::setOpenGLView(EAGLView* view)
{
    // Setting the same view again does nothing, so its size is not read again; reshapeProjection
    // does that on the phone kinds.
    if (view == openGLView_.get())
        return;
    openGLView_ = Ref<EAGLView>(view);
    if (view)
    {
        winSizeInPoints_ = view->bounds().size;
        // One pixel per point is assumed here; GXDirectorIOS multiplies by its content scale
        // afterwards.
        winSizeInPixels_ = winSizeInPoints_;
        setGLDefaultValues();
    }
}

void GXDirector::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(true);
    setProjection(projection_);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    if (!FPSLabel_)
        makeFPSLabel();
    CHECK_GL_ERROR_DEBUG();
}

namespace
{
// Also the key under which setContentScaleFactor removes the texture from the cache, so both uses
// must share this name.
constexpr const char* kFPSImage = "fps_images.png";
} // namespace

void GXDirector::makeFPSLabel()
{
    // The counter's image is loaded as 16-bit RGBA; the default is restored afterwards.
    const GXTexture2DPixelFormat previous = GXTexture2D::defaultAlphaPixelFormat();
    GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGBA4444);
    FPSLabel_ = GXLabelAtlas::labelWithString("00.0", kFPSImage, 16, 24, '.');
    GXTexture2D::setDefaultAlphaPixelFormat(previous);
    // A counter that is made again shows the last measured rate at once instead of the
    // placeholder.
    if (FPSLabel_ && frameRate_ > 0)
        FPSLabel_->setString(platform::format("%.1f", frameRate_));
}

void GXDirector::setAlphaBlending(bool on)
{
    if (on)
    {
        glEnable(GL_BLEND);
        // The blend function for premultiplied colours. GXAtlasNode treats it as the resting
        // state: it skips setting it when it matches and returns to it after drawing with another.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
        glDisable(GL_BLEND);
    CHECK_GL_ERROR_DEBUG();
}

void GXDirector::setDepthTest(bool on)
{
    if (on)
    {
        glClearDepthf(1.f);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so nodes on the same z plane cover each other in drawing order.
        glDepthFunc(GL_LEQUAL);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    }
    else
        glDisable(GL_DEPTH_TEST);
    CHECK_GL_ERROR_DEBUG();
}

void GXDirector::reshapeProjection(CGSize newWindowSize)
{
    winSizeInPoints_ = newWindowSize;
    winSizeInPixels_ = newWindowSize;
    setProjection(projection_);
}

// The eye distance at which a 60 degree view just about spans the window height at z = 0. For 480
// pixels it is 480 / 1.1566 = 415.0, and 2 * 415.0 * tan(30) is about 479, so one unit there is
// close to one pixel.
float GXDirector::getZEye() const
{
    return winSizeInPixels_.height / 1.1566f;
}

// ---------------------------------------------------------------------------------------------------
// GXDirectorIOS

void GXDirectorIOS::drawScene()
{
    // A callback of this frame may end the director; it stays alive until the frame is done.
    Ref<GXDirector> keep = platform::retainIfOwned<GXDirector>(this);
    calculateDeltaTime();
    // Scheduled callbacks run before the scene switch below, so a scene they ask for is already
    // shown in this frame.
    if (!isPaused_)
        GXScheduler::sharedScheduler()->tick(dt);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (nextScene_)
        setNextScene();

    // The orientation is applied on top of the projection's model view matrix; the matching pop
    // removes it so that it does not pile up from frame to frame.
    glPushMatrix();
    applyOrientation();

    // Nodes may rely on these arrays and on texturing being enabled. One that turns something off
    // must turn it on again, as GXAtlasNode does with the colour array.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);

    // The local reference keeps the scene alive while it is visited, even if a callback drops it
    // from the director.
    if (Ref<GXScene> scene = runningScene_)
        scene->visit();
    // Visited after the scene, so at equal depth it lies on top.
    if (Ref<GXNode> node = notificationNode_)
        node->visit();

    if (displayFPS_)
        showFPS();

    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();

    if (openGLView_)
        openGLView_->swapBuffers();
    CHECK_GL_ERROR_DEBUG();
}

void GXDirectorIOS::setProjection(int projection)
{
    const CGSize size = winSizeInPixels_;
    switch (projection)
    {
    case kGXDirectorProjection2D:
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left. The depth range grows with the
        // content scale, so it stays 1024 points either way.
        glOrthof(0, size.width, 0, size.height, -1024 * GX_CONTENT_SCALE_FACTOR(),
                 1024 * GX_CONTENT_SCALE_FACTOR());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    case kGXDirectorProjection3D:
    {
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The far plane stands at 1500. A window taller than about 1735 pixels (a tablet at scale 2)
        // puts the eye farther than that from the plane z = 0, which would clip the whole scene:
        // there the far plane moves back by the eye's distance, and nowhere else.
        const float zEye = getZEye();
        // A window 480 high has its eye at 415 and keeps the far plane at 1500; one 2048 high has
        // it at about 1771 and gets about 3271.
        const float zFar = zEye < 1500.0f ? 1500.0f : zEye + 1500.0f;
        gluPerspective(60, size.width / size.height, 0.5f, zFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float w2 = size.width / 2, h2 = size.height / 2;
        gluLookAt(w2, h2, zEye, w2, h2, 0, 0.0f, 1.0f, 0.0f);
        break;
    }
    case kGXDirectorProjectionCustom:
        if (projectionDelegate_)
            projectionDelegate_->updateProjection();
        break;
    default:
        break;
    }
    // Remembered so that a change of size or scale can set the same projection again. For the
    // custom kind that means calling the delegate each time.
    projection_ = projection;
    CHECK_GL_ERROR_DEBUG();
}

// The size passed in is ignored: the view's bounds are the source, and without a view the last
// known size in points is kept.
void GXDirectorIOS::reshapeProjection(CGSize)
{
    if (openGLView_)
        winSizeInPoints_ = openGLView_->bounds().size;
    winSizeInPixels_ = {winSizeInPoints_.width * __gxContentScaleFactor,
                        winSizeInPoints_.height * __gxContentScaleFactor};
    setProjection(projection_);
}

void GXDirectorIOS::setOpenGLView(EAGLView* view)
{
    if (view == openGLView_.get())
        return;
    GXDirector::setOpenGLView(view);
    winSizeInPixels_ = {winSizeInPoints_.width * __gxContentScaleFactor,
                        winSizeInPoints_.height * __gxContentScaleFactor};
    // A scale chosen before there was a view could not reach one, so it is handed over now.
    if (__gxContentScaleFactor != 1.f)
        updateContentScaleFactor();
    if (view)
    {
        GXTouchDispatcher* dispatcher = GXTouchDispatcher::sharedDispatcher();
        view->setTouchDelegate(dispatcher);
        dispatcher->setDispatchEvents(true);
    }
}

// The stored size is that of the upright window, so both landscape orientations swap it: 320 x 480
// is reported as 480 x 320.
CGSize GXDirectorIOS::winSize() const
{
    CGSize s = winSizeInPoints_;
    if (deviceOrientation_ == kGXDeviceOrientationLandscapeLeft ||
        deviceOrientation_ == kGXDeviceOrientationLandscapeRight)
        std::swap(s.width, s.height);
    return s;
}

CGSize GXDirectorIOS::winSizeInPixels() const
{
    const CGSize s = winSize();
    return {s.width * __gxContentScaleFactor, s.height * __gxContentScaleFactor};
}

// Turns a view point, with y down from the top left, into a scene point, with y up from the bottom
// left of the turned screen. In a 320 x 480 window (10, 20) becomes (10, 460) in portrait, (20,
// 10) in landscape left and (460, 310) in landscape right. An unknown orientation gives the zero
// point.
CGPoint GXDirectorIOS::convertToGL(CGPoint p) const
{
    const float W = winSizeInPoints_.width, H = winSizeInPoints_.height;
    switch (deviceOrientation_)
    {
    case kGXDeviceOrientationPortrait:
        return {p.x, H - p.y};
    case kGXDeviceOrientationPortraitUpsideDown:
        return {W - p.x, p.y};
    case kGXDeviceOrientationLandscapeLeft:
        return {p.y, p.x};
    case kGXDeviceOrientationLandscapeRight:
        return {H - p.y, W - p.x};
    default:
        return CGPointZero;
    }
}

CGPoint GXDirectorIOS::convertToUI(CGPoint p) const
{
    // The window size and the point are in points, and the view's coordinates are points too: no
    // division by the content scale.
    const float W = winSizeInPoints_.width, H = winSizeInPoints_.height;
    // Reverses convertToGL case by case: in landscape right (460, 310) goes back to (320 - 310,
    // 480 - 460) = (10, 20). The two portrait cases drop the fraction of the flipped coordinate,
    // so 480 - 20.5 gives 459.
    switch (deviceOrientation_)
    {
    case kGXDeviceOrientationPortrait:
        return {p.x, std::trunc(H - p.y)};
    case kGXDeviceOrientationPortraitUpsideDown:
        return {std::trunc(W - p.x), p.y};
    case kGXDeviceOrientationLandscapeLeft:
        return {p.y, p.x};
    case kGXDeviceOrientationLandscapeRight:
        return {W - p.y, H - p.x};
    default:
        return CGPointZero;
    }
}

void GXDirectorIOS::setDeviceOrientation(int orientation)
{
    if (orientation == deviceOrientation_)
        return;
    deviceOrientation_ = orientation;
    // The range test relies on the four orientations being consecutive values, with portrait first
    // and landscape right last.
    if (orientation >= kGXDeviceOrientationPortrait && orientation <= kGXDeviceOrientationLandscapeRight)
        platform::Application::sharedApplication().setStatusBarOrientation(orientation, false);
    else
        platform::log("Director: Unknown device orientation");
}

// Turns the scene about the window's centre. GL applies the last call to a vertex first: the
// scene's centre moves to the origin, is rotated there, then moves to the centre of the window.
// Portrait needs no turn.
void GXDirectorIOS::applyOrientation()
{
    const float w2 = winSizeInPixels_.width / 2, h2 = winSizeInPixels_.height / 2;
    switch (deviceOrientation_)
    {
    case kGXDeviceOrientationPortraitUpsideDown:
        glTranslatef(w2, h2, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w2, -h2, 0);
        break;
    case kGXDeviceOrientationLandscapeLeft:
        glTranslatef(w2, h2, 0);
        glRotatef(-90, 0, 0, 1);
        // The halves are swapped because the scene is as wide as the window is high. For 320 x 480
        // the scene's centre is (240, 160), and it lands on the window's centre (160, 240).
        glTranslatef(-h2, -w2, 0);
        break;
    case kGXDeviceOrientationLandscapeRight:
        glTranslatef(w2, h2, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h2, -w2, 0);
        break;
    default:
        break;
    }
    CHECK_GL_ERROR_DEBUG();
}

// Switches between scale 2 and 1. True means the wanted scale is in force, including when it
// already was; false means there is no view or the screen has only one pixel per point.
bool GXDirectorIOS::enableRetinaDisplay(bool enable)
{
    const float wanted = enable ? 2.f : 1.f;
    if (wanted == __gxContentScaleFactor)
        return true;
    if (!openGLView_ || platform::Screen::mainScreen()->scale() == 1.f)
        return false;
    setContentScaleFactor(wanted);
    return true;
}

float GXDirectorIOS::contentScaleFactor() const
{
    return __gxContentScaleFactor;
}

void GXDirectorIOS::setContentScaleFactor(float scale)
{
    if (scale == __gxContentScaleFactor)
        return;
    __gxContentScaleFactor = scale;
    // Pixel sizes must be updated before setProjection below, which builds the viewport and planes
    // from them.
    winSizeInPixels_ = {winSizeInPoints_.width * scale, winSizeInPoints_.height * scale};
    if (openGLView_)
        updateContentScaleFactor();
    setProjection(projection_);
    // The counter's cells and image are in pixels of the scale it was made at: made again from the
    // image of the new scale (the cache holds the other under the same name), it keeps its size in
    // points.
    if (FPSLabel_)
    {
        FPSLabel_.reset();
        GXTextureCache::sharedTextureCache()->removeTextureForKey(kFPSImage);
        makeFPSLabel();
    }
}

void GXDirectorIOS::updateContentScaleFactor()
{
    if (openGLView_)
    {
        openGLView_->setContentScaleFactor(__gxContentScaleFactor);
        isContentScaleSupported_ = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// The main-loop kinds

GXDirectorTimer::~GXDirectorTimer()
{
    // The timer's callback holds a bare pointer to this director, so the timer must not fire after
    // it is gone.
    if (animationTimer)
        animationTimer->invalidate();
}

void GXDirectorTimer::startAnimation()
{
    // A second start would leave two timers, each drawing frames.
    if (animationTimer)
        return;
    storeCurrentTime();
    animationTimer =
        platform::Timer::scheduledTimer(animationInterval_, true, [this](platform::Timer&) { mainLoop(); });
}

void GXDirectorTimer::stopAnimation()
{
    // The member is emptied before the timer is invalidated, so startAnimation() can make a new
    // one; the local reference keeps the timer alive meanwhile, even when the stop comes from its
    // own callback.
    if (Ref<platform::Timer> timer = std::move(animationTimer))
        timer->invalidate();
}

void GXDirectorTimer::setAnimationInterval(double interval)
{
    animationInterval_ = interval;
    // A running timer keeps its old interval, so it is replaced. A stopped director only remembers
    // the value and does not start.
    if (animationTimer)
    {
        stopAnimation();
        startAnimation();
    }
}

void GXDirectorTimer::mainLoop()
{
    drawScene();
}

void GXDirectorFast::startAnimation()
{
    storeCurrentTime();
    isRunning = true;
    // The queued block holds a reference, so the director still exists when the block runs.
    Ref<GXDirectorFast> self(this);
    platform::performOnMainThread(
        [self]
        {
            // The block runs later, and stopAnimation() may have been called by then.
            if (self->isRunning)
                self->mainLoop();
        },
        false);
}

// Occupies the main thread until isRunning is cleared, drawing frames back to back.
void GXDirectorFast::mainLoop()
{
    Ref<GXDirector> keep = platform::retainIfOwned<GXDirector>(this);
    platform::RunLoop& loop = platform::RunLoop::current();
    while (isRunning)
    {
        // Since this loop never returns to the run loop while running, waiting events are handled
        // here, without blocking, before and after each frame. Without it touches and timers would
        // not be served.
        while (loop.runMode(platform::kDefaultRunLoopMode, 0, true) ==
               platform::RunLoop::RunResult::HandledSource)
        {
        }
        if (isPaused_)
            ::usleep(250000);
        drawScene();
        while (loop.runMode(platform::kDefaultRunLoopMode, 0, true) ==
               platform::RunLoop::RunResult::HandledSource)
        {
        }
    }
}

void GXDirectorFast::stopAnimation()
{
    isRunning = false;
}

void GXDirectorFast::setAnimationInterval(double)
{
    platform::log("FastDirectory doesn't support setAnimationInterval, yet");
}

GXDirectorFastThreaded::~GXDirectorFastThreaded()
{
    // Joins the worker while the mutex and condition it waits on still exist, since members are
    // destroyed after this body.
    stopAnimation();
}

void GXDirectorFastThreaded::startAnimation()
{
    if (thread_)
        return;
    storeCurrentTime();
    isRunning = true;
    thread_ = platform::make<platform::Thread>([this] { mainLoop(); }, "director");
    thread_->start();
}

// Runs on the worker, which only sets the pace. Each frame is drawn on the main thread and waited
// for, so no more than one is in progress and GL calls stay on that thread.
void GXDirectorFastThreaded::mainLoop()
{
    platform::Thread* self = platform::Thread::current();
    while (self && !self->isCancelled())
    {
        if (isRunning)
            platform::performOnMainThread([this] { drawScene(); }, true);
        // Paused (a frame every quarter second) or not running, the worker waits instead of
        // spinning; stopAnimation() ends the wait at once.
        if (isPaused_ || !isRunning)
        {
            std::unique_lock lock(waitMutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return self->isCancelled(); });
        }
    }
}

void GXDirectorFastThreaded::stopAnimation()
{
    // The worker is ended and joined here, so it never outlives the director.
    isRunning = false;
    // Emptying the member first lets a later startAnimation() make a new worker.
    if (Ref<platform::Thread> t = std::move(thread_))
    {
        t->cancel();
        {
            // Taking the lock once after cancelling closes a gap. The worker tests for
            // cancellation under this lock, so it is now either waiting and will get the
            // notification, or will see the cancellation when it tests. Otherwise the notification
            // could fall between test and wait, and the worker would sleep out its 250 ms.
            std::lock_guard lock(waitMutex_);
        }
        wake_.notify_all();
        // The worker may be waiting for the main thread to draw its last frame: keep serving the
        // main run loop until it has returned.
        if (platform::RunLoop::isMainThread())
        {
            while (!t->isFinished())
            {
                platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
                std::this_thread::yield();
            }
        }
        t->join();
    }
}

void GXDirectorFastThreaded::setAnimationInterval(double)
{
    platform::log("FastDirector doesn't support setAnimationInterval, yet");
}

GXDirectorDisplayLink::~GXDirectorDisplayLink()
{
    // The link's callback holds a bare pointer to this director, as the timer's does.
    if (displayLink)
        displayLink->invalidate();
}

void GXDirectorDisplayLink::startAnimation()
{
    if (displayLink)
        return;
    storeCurrentTime();
    // The interval in seconds becomes a count of screen refreshes, taken as 60 a second: 1/30 s
    // gives 2, and the 0.25 s of a pause gives 15.
    const int frameInterval = static_cast<int>(std::floor(animationInterval_ * 60.0));
    displayLink = platform::DisplayLink::displayLink([this](platform::DisplayLink&) { mainLoop(); });
    displayLink->setFrameInterval(frameInterval);
    displayLink->addToRunLoop(platform::RunLoop::current(), platform::kDefaultRunLoopMode);
}

void GXDirectorDisplayLink::stopAnimation()
{
    if (Ref<platform::DisplayLink> link = std::move(displayLink))
        link->invalidate();
}

void GXDirectorDisplayLink::setAnimationInterval(double interval)
{
    animationInterval_ = interval;
    // The refresh count is worked out only in startAnimation(), so a running link is replaced to
    // pick up the new interval.
    if (displayLink)
    {
        stopAnimation();
        startAnimation();
    }
}

void GXDirectorDisplayLink::mainLoop()
{
    drawScene();
}
