import QtQuick
import QtTest
import QtTextToSpeech
import Mirvale

// The editor's speech engine, made as the editor makes it, and the speech settings on it: many
// languages from the test's speech-dispatcher, voices that follow the language, the rate table,
// and the listen button that really speaks. Without the service, the engine falls back to the
// built-in English voices.
Item {
    id: _root

    width: 1280
    height: 800

    Component {
        id: _viewComponent
        MVLTextToSpeechView {}
    }

    TestCase {
        id: _test

        name: "Speech"
        when: windowShown

        // The holder the editor makes its engine with (a type of the program's own module).
        property Component holderComponent: null

        function makeEngine() {
            if (!holderComponent)
                holderComponent = Qt.createComponent("qrc:/qml/Mirvale/MVLSpeechHolder.qml")
            const component = holderComponent
            compare(component.status, Component.Ready, component.errorString())
            const holder = createTemporaryObject(component, _root)
            verify(holder)
            const engine = holder.now()
            verify(engine)
            return engine
        }

        function makeView(engine) {
            const view = createTemporaryObject(_viewComponent, _root, { engine: engine })
            verify(view)
            view.open()
            tryCompare(view, "opened", true)
            return view
        }

        function needService() {
            if (!speechService.running)
                skip("[SKIP] no speech-dispatcher of the test's own")
        }

        function combo(view, name) {
            const found = findChild(view.contentItem, name)
            verify(found, name)
            return found
        }

        function indexOfLanguage(view, language) {
            return view.locales.findIndex(l => l.name.split("_")[0] === language)
        }

        function cleanup() {
            if (speechService.running)
                speechService.address = speechService.serverAddress()
        }

        function test_serviceOffersManyLanguages() {
            needService()
            const engine = makeEngine()
            compare(engine.engine, "speechd")
            verify(engine.state !== TextToSpeech.Error, engine.errorString())
            const languages = new Set(engine.availableLocales().map(l => l.name.split("_")[0]))
            for (const language of ["en", "de", "fr"])
                verify(languages.has(language), language + " among " + Array.from(languages).join(" "))
        }

        // Choosing a language replaces the voice list with that language's voices, and the voice
        // row shows the engine's voice for it.
        function test_languageChangeReloadsVoices() {
            needService()
            const engine = makeEngine()
            const view = makeView(engine)
            const locales = combo(view, "localeCombo")
            const voices = combo(view, "voiceCombo")
            const voiceNamesOf = (language) => {
                const index = indexOfLanguage(view, language)
                verify(index >= 0, "no " + language + " among " + view.locales.map(l => l.name).join(" "))
                locales.activated(index)
                compare(engine.locale.name.split("_")[0], language)
                compare(locales.currentIndex, index)
                compare(locales.currentText, view.localeNames[index])
                verify(view.voices.length > 0)
                compare(voices.currentText, engine.voice.name)
                compare(view.voiceIndex, voices.currentIndex)
                return view.voiceNames
            }
            const german = voiceNamesOf("de")
            const french = voiceNamesOf("fr")
            verify(german.join() !== french.join(), "the French voices replace the German ones")
            // A voice chosen from the list goes to the engine.
            const last = view.voices.length - 1
            voices.activated(last)
            compare(engine.voice.name, view.voiceNames[last])
            compare(voices.currentIndex, last)
        }

        function test_rate_data() {
            return [
                { tag: "0.25", index: 0, rate: -0.75 },
                { tag: "0.5", index: 1, rate: -0.5 },
                { tag: "1", index: 2, rate: 0 },
                { tag: "1.5", index: 3, rate: 0.5 },
                { tag: "2", index: 4, rate: 1 },
            ]
        }

        function test_rate(data) {
            needService()
            const engine = makeEngine()
            // Another rate first, so that each row is a change.
            engine.rate = data.rate === 0 ? 0.5 : 0
            const view = makeView(engine)
            const rates = combo(view, "rateCombo")
            compare(rates.currentText, data.rate === 0 ? "1.5" : "1")
            rates.activated(data.index)
            fuzzyCompare(engine.rate, data.rate, 0.001)
            compare(rates.currentIndex, data.index)
            compare(rates.currentText, data.tag)
        }

        // The listen button says the voice's name: the engine speaks, then is ready again.
        function test_listenSpeaksThenIsReady() {
            needService()
            const engine = makeEngine()
            const view = makeView(engine)
            const listen = combo(view, "listenButton")
            tryCompare(engine, "state", TextToSpeech.Ready)
            verify(listen.enabled)
            // Each state with whether the button could be pressed then: a short name may be
            // spoken before the test looks again.
            const seen = []
            engine.stateChanged.connect(state => seen.push([state, listen.enabled]))
            mouseClick(listen)
            tryVerify(() => seen.length >= 2, 20000, "spoken: " + JSON.stringify(seen))
            compare(seen[0], [TextToSpeech.Speaking, false], "no second listen while speaking")
            tryCompare(engine, "state", TextToSpeech.Ready, 20000)
            verify(listen.enabled)
        }

        // Closing while the voice speaks silences it.
        function test_closeStopsSpeaking() {
            needService()
            const engine = makeEngine()
            const view = makeView(engine)
            engine.say("One two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                       + "fifteen sixteen seventeen eighteen nineteen twenty")
            tryCompare(engine, "state", TextToSpeech.Speaking, 10000)
            mouseClick(combo(view, "ttsCloseButton"))
            tryCompare(view, "visible", false)
            tryCompare(engine, "state", TextToSpeech.Ready, 3000)
        }

        // Where no speech service answers, the engine takes the built-in English voices and says so.
        function test_withoutServiceBuiltInVoices() {
            speechService.address = speechService.missingAddress()
            qmlWarnings.install()
            qmlWarnings.takeSkipNotes()
            const engine = makeEngine()
            compare(engine.engine, "flite")
            const notes = qmlWarnings.takeSkipNotes()
            verify(notes.some(n => n.includes("[SKIP] text to speech: the speech service does not answer")),
                   "the fallback is logged: " + notes.join(" | "))
            verify(engine.state !== TextToSpeech.Error, engine.errorString())
            const view = makeView(engine)
            verify(view.locales.length > 0)
            for (const locale of view.locales)
                compare(locale.name.split("_")[0], "en")
            verify(view.voices.length > 0)
            compare(combo(view, "voiceCombo").currentText, engine.voice.name)
        }
    }
}
