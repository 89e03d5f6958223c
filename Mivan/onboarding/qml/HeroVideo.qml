import QtQuick
import QtMultimedia

// The step's video: muted, looping, covering the hero's middle.
Item {
    id: box
    property url source
    readonly property int status: player.mediaStatus

    MediaPlayer {
        id: player
        source: box.source
        loops: MediaPlayer.Infinite
        audioOutput: AudioOutput { muted: true; volume: 0 }
        videoOutput: output
        onSourceChanged: play()
        Component.onCompleted: play()
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
}
