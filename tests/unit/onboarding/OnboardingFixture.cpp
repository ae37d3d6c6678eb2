/*
 * Builds the onboarding world: settings from the test home, the fake platform over them, hot-key
 * names registered on its shortcuts, and a VideoPlayer factory that hands out recording players.
 * Each FakeVideoPlayer writes every call into a PlayerRecord it shares with the fixture's players
 * list. A test can therefore read a player's last state even after the view destroyed it.
 */
#include "OnboardingFixture.h"

#include "engine/HotKeyName.h"

namespace {
class FakeVideoPlayer : public VideoPlayer
{
public:
    explicit FakeVideoPlayer(std::shared_ptr<PlayerRecord> record)
        : m_record(std::move(record))
    {
    }
    // Marks the shared record, which outlives the player, so tests can wait for the view to drop
    // it.
    ~FakeVideoPlayer() override { m_record->destroyed = true; }
    void setVolume(float volume) override { m_record->volume = volume; }
    void setLoops(int loops) override { m_record->loops = loops; }
    void play() override { m_record->playing = true; }
    void pause() override { m_record->playing = false; }

private:
    std::shared_ptr<PlayerRecord> m_record;
};
}

OnboardingFixture::OnboardingFixture()
    : settings(home.settingsFile())
    , platform(settings)
{
    HotKeyName::registerAll(platform.shortcuts);
    // The frame and error handlers are ignored, so these players never deliver a frame.
    VideoPlayer::setFactoryForTesting([this](const QUrl &source, VideoPlayer::FrameHandler, VideoPlayer::ErrorHandler) {
        auto record = std::make_shared<PlayerRecord>();
        record->source = source;
        players.append(record);
        return std::make_unique<FakeVideoPlayer>(record);
    });
}

OnboardingFixture::~OnboardingFixture()
{
    // Clears the factory, whose lambda captures this fixture, so no later player creation reaches
    // a destroyed fixture.
    VideoPlayer::setFactoryForTesting({});
}
