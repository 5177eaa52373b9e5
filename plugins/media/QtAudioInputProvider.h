#pragma once

#include "AudioInputProvider.h"

#include <memory>

class QAudioInput;

// The default input device through Qt Multimedia, in push mode.
class QtAudioInputProvider : public AudioInputProvider
{
public:
    QtAudioInputProvider();
    ~QtAudioInputProvider() override;

    bool hasInputDevice() const override;
    bool start(QIODevice *sink, const AudioFormat &format) override;
    void stop() override;

private:
    std::unique_ptr<QAudioInput> m_input;
};
