#pragma once

#include <QTextToSpeech>
#include <QtQml/qqmlregistration.h>

// The editor's speech engine. It speaks through the desktop's speech service (speech-dispatcher,
// many languages) when one answers on its socket, and otherwise through the built-in flite voices
// (English only). The choice is made before the engine is made: the speech service's client
// would start a service of its own when none runs, and then read its whole voice list.
class MvTextToSpeech : public QTextToSpeech
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLTextToSpeech)

public:
    explicit MvTextToSpeech(QObject *parent = nullptr);

    // The engine this machine speaks with now: "speechd" or "flite" (empty when neither exists).
    static QString chooseEngine();
    // Where the speech service listens: $SPEECHD_ADDRESS's "unix_socket:" path, else its place
    // in the user's runtime folder; empty for a network address.
    static QString serviceSocket();
    static bool serviceAnswers();
};
