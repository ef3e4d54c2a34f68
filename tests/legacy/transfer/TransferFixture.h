// What the transfer library's tests share: a fixture with a private folder, no real serial devices in the
// COM number table and the run time's clock at a faster pace; parameter blocks filled as the logbook
// program fills them; and a driver that presses the transfer window's buttons as a user would.
#pragma once

#include "KVRTRN32.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace transfertest
{

class TransferFixture : public ::testing::Test
{
protected:
    // The protocol's deadlines and quiet periods keep their shape, four times faster.
    static constexpr int Pace = 4;

    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder() const { return m_folder; }
    std::string imagePath() const { return (m_folder / "PROFILE.CVN").string(); }
    std::vector<std::uint8_t> imageBytes() const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previousFolder;
};

// Texts are written as the logbook program writes them: the text and a terminating NUL at the start of
// the field, the bytes behind it left as they were (here: garbage).
void putText(char *field, std::size_t width, const std::string &text);
template <std::size_t N> void putText(char (&field)[N], const std::string &text)
{
    putText(field, N, text);
}

KVRTransferBlock transferBlock(std::int32_t family, std::int32_t port, const std::string &fileName,
                               std::int32_t timeDelay = 40);
KVRWriteSettingsBlock settingsBlock(std::int32_t family, std::int32_t action, std::int32_t port,
                                    const std::string &fileName, const std::string &personal,
                                    std::int32_t sampleRate, std::int32_t timeDelay = 40);

// Presses the transfer window's start button as soon as the window shows, and Cancel, or the title bar's
// close, when asked to once the transfer has run for a while.
class WindowDriver
{
public:
    enum class Stop { None, CancelButton, CloseWindow };
    explicit WindowDriver(Stop stop = Stop::None, int stopAfterMs = 0);
    bool sawWindow() const { return m_sawWindow; }
    QString title() const { return m_title; }
    QString percentText() const { return m_percentText; }

private:
    void tick();

    QTimer m_timer;
    Stop m_stop;
    int m_stopAfterMs;
    bool m_sawWindow = false;
    bool m_started = false;
    bool m_stopped = false;
    qint64 m_startedAt = 0;
    QString m_title;
    QString m_percentText;
};

} // namespace transfertest
