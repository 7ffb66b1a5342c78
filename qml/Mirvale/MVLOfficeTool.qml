import QtQuick
import Mirvale

// The Office and PDF converter of the main toolbar. When the PDF tool is switched off, the file
// selector "no_importor" puts an empty stand-in with the same interface in its place.
MVLOfficeImportor {
}
