import QtQuick
import QtTextToSpeech

// The editor's speech engine, with the text the text bar reads aloud. It speaks through the
// desktop's speech service (speech-dispatcher, with many languages) when that service answers,
// and otherwise through the voices built into the program's own synthesiser (English only).
TextToSpeech {
    id: _engine

    property string text

    readonly property string serviceEngine: "speechd"
    readonly property string builtInEngine: "flite"

    // Takes the speech service when it answers, else the built-in voices.
    function chooseEngine() {
        const engines = availableEngines()
        if (engines.indexOf(serviceEngine) >= 0) {
            if (engine !== serviceEngine)
                engine = serviceEngine
            if (state !== TextToSpeech.Error)
                return
            console.info("[SKIP] text to speech: the speech service does not answer ("
                         + errorString() + "); built-in English voices only")
        } else {
            console.info("[SKIP] text to speech: no speech service; built-in English voices only")
        }
        if (engines.indexOf(builtInEngine) >= 0 && engine !== builtInEngine)
            engine = builtInEngine
        if (state === TextToSpeech.Error)
            console.warn("[FAIL] text to speech: no engine works:", errorString())
    }

    Component.onCompleted: chooseEngine()
}
