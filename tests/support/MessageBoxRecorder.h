#pragma once
// Answers every message box and message dialog in place of a person and keeps what was
// asked, so a test can check the texts the user would have seen.
#include "platform/seams/MessageBoxSeam.h"

#include <QList>

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int boxAnswer = MessageBoxSeam::Ok,
                                MessageBoxSeam::DialogAnswer dialogAnswer = MessageBoxSeam::DialogAnswer::Cancel)
        : m_boxAnswer(boxAnswer), m_dialogAnswer(dialogAnswer)
    {
        install();
    }
    // Answers again after a test put another responder in place.
    void install()
    {
        MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
            boxes.append(r);
            return m_boxAnswer;
        });
        MessageBoxSeam::setDialogResponder([this](const MessageBoxSeam::DialogRequest &r) {
            dialogs.append(r);
            return m_dialogAnswer;
        });
    }
    ~MessageBoxRecorder()
    {
        MessageBoxSeam::setBoxResponder({});
        MessageBoxSeam::setDialogResponder({});
    }
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void setBoxAnswer(int answer) { m_boxAnswer = answer; }
    void setDialogAnswer(MessageBoxSeam::DialogAnswer answer) { m_dialogAnswer = answer; }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : boxes)
            texts.append(b.text);
        return texts;
    }
    void clear()
    {
        boxes.clear();
        dialogs.clear();
    }

    QList<MessageBoxSeam::BoxRequest> boxes;
    QList<MessageBoxSeam::DialogRequest> dialogs;

private:
    int m_boxAnswer;
    MessageBoxSeam::DialogAnswer m_dialogAnswer;
};
