import QtQuick
import QtTest
import Mivel.Panel

// The composer's voice strip and microphone button over a dictation double.
TestCase {
    id: testCase
    name: "ComposerVoice"
    width: 460
    height: 300
    visible: true
    when: windowShown

    Component { id: composerComponent; Composer { width: 428 } }

    property var panel
    property var composer
    property var dictation

    function make(voice) {
        panel = fixtures.context("Sure.", true, false, voice)
        dictation = voice ? fixtures.dictation() : null
        composer = createTemporaryObject(composerComponent, testCase, { context: panel })
        waitForRendering(composer)
    }

    function test_withoutVoiceInputThereIsNoMicrophoneOrStrip() {
        make(false)
        verify(!findChild(composer, "micButton").visible)
        verify(!findChild(composer, "voiceStrip").visible)
        compare(findChild(composer, "voiceStrip").height, 0)
    }

    function test_theMicrophoneTogglesListeningIntoThisChat() {
        make(true)
        const mic = findChild(composer, "micButton")
        verify(mic.visible)
        compare(mic.Accessible.name, "Talk instead of typing")
        mouseClick(mic)
        compare(dictation.toggles, 1)
        verify(dictation.toggledChat === panel.chat)
        dictation.listening = true
        dictation.micHelp = "Stop listening"
        dictation.micSymbol = "mic.fill"
        dictation.strip = "listening"
        compare(mic.Accessible.name, "Stop listening")
        verify(mic.on)
        const strip = findChild(composer, "voiceStrip")
        verify(strip.visible)
        verify(findChild(strip, "listeningStrip").visible)
        compare(strip.height, 22)
        // Voice turned off: the button goes.
        dictation.voiceEnabled = false
        verify(!mic.visible)
    }

    function test_aProblemShowsWithItsSettingsOnlyWhenAPageCanOpen() {
        make(true)
        dictation.problem = "No microphone found. Pick an input in the sound settings."
        dictation.strip = "problem"
        const strip = findChild(composer, "voiceStrip")
        verify(findChild(strip, "problemStrip").visible)
        compare(findChild(strip, "voiceProblem").text, dictation.problem)
        verify(!findChild(strip, "voiceSettingsButton").visible)
        dictation.canOpenSettings = true
        verify(findChild(strip, "voiceSettingsButton").visible)
        mouseClick(findChild(strip, "dismissVoiceProblem"))
        compare(dictation.dismissals, 1)
        verify(!strip.visible)
    }

    function test_speakingOffersStop() {
        make(true)
        dictation.speaking = true
        dictation.strip = "speaking"
        const strip = findChild(composer, "voiceStrip")
        verify(findChild(strip, "speakingStrip").visible)
        waitForRendering(strip)
        // "Stop" at its 11.5: laid out at 12 and drawn scaled down.
        const label = findChild(findChild(strip, "stopSpeakingButton"), "glassLabel")
        verify(label !== null)
        compare(label.text, "Stop")
        fuzzyCompare(label.label.font.pixelSize * label.label.scale, 11.5, 1e-6)
        mouseClick(findChild(strip, "stopSpeakingButton"))
        compare(dictation.stops, 1)
    }

    function test_speakingWhileListeningOverItSaysHowToInterrupt() {
        make(true)
        dictation.speaking = true
        dictation.strip = "speaking"
        const strip = findChild(composer, "voiceStrip")
        compare(strip.Accessible.name, "Speaking — press Esc to stop")
        dictation.overVoice = "here is the answer"
        compare(strip.Accessible.name, "Speaking — say “stop” to interrupt, or press Esc")
    }
}
