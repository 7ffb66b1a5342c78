.pragma library

// The colour wheel's arithmetic, shared by the wheel view, the build-time picture of the wheel
// and the tests. Hues run counter-clockwise on screen from red at 3 o'clock: a point at the
// clockwise screen angle h (degrees, from 3 o'clock) shows the standard HSV hue 360 - h.
// Saturation and value are integers 0..255 (the wheel's radius and the brightness slider).

// (h, s, v) of the wheel to [red, green, blue], each 0..255 truncated.
function wheelToRgb(h, s, v) {
    const sv = s / 255, vv = v / 255
    const c = vv * sv
    const x = c * (1 - Math.abs(((h / 60) % 2) - 1))
    const m = vv - c
    let rgb
    if (h < 60)
        rgb = [c, 0, x]
    else if (h < 120)
        rgb = [x, 0, c]
    else if (h < 180)
        rgb = [0, x, c]
    else if (h < 240)
        rgb = [0, c, x]
    else if (h < 300)
        rgb = [x, c, 0]
    else
        rgb = [c, x, 0]
    return rgb.map(value => Math.max(0, Math.floor((value + m) * 255 + 1e-9)))
}

function twoHex(n) {
    const text = Math.max(0, Math.min(255, n | 0)).toString(16)
    return text.length < 2 ? "0" + text : text
}

function hexOf(red, green, blue) {
    return "#" + twoHex(red) + twoHex(green) + twoHex(blue)
}

// A press at (px, py), relative to the wheel square's top-left corner, on a wheel of radius
// radius with the slider at sliderValue: where the pointer's centre goes (on the rim along the
// same direction when the press lies outside), the wheel's h, s, v, the colour and the colour of
// the slider's top (the same hue and saturation at full brightness).
function pick(px, py, radius, sliderValue) {
    let dx = px - radius, dy = py - radius
    let d = Math.sqrt(dx * dx + dy * dy)
    if (d > radius) {
        dx *= radius / d
        dy *= radius / d
        d = radius
    }
    let theta = Math.atan2(dy, dx) * 180 / Math.PI
    if (theta < 0)
        theta += 360
    // The angle is rounded up to a whole degree; the tolerance keeps an angle that is whole but
    // for rounding (a point placed by place()) on its own degree.
    const h = Math.ceil(theta - 1e-6) % 360
    const s = radius > 0 ? Math.min(255, Math.ceil(d / radius * 255 - 1e-9)) : 0
    const v = Math.max(0, Math.min(255, Math.ceil(sliderValue - 1e-9)))
    const rgb = wheelToRgb(h, s, v)
    const top = wheelToRgb(h, s, 255)
    return {
        x: radius + dx, y: radius + dy, h: h, s: s, v: v,
        red: rgb[0], green: rgb[1], blue: rgb[2],
        color: hexOf(rgb[0], rgb[1], rgb[2]),
        topColor: hexOf(top[0], top[1], top[2])
    }
}

// The components of "#rrggbb" (with or without "#"); null for anything else.
function parseHex(hex) {
    const text = String(hex).replace(/^#/, "")
    if (!/^[0-9a-fA-F]{6}$/.test(text))
        return null
    return {
        red: parseInt(text.substr(0, 2), 16),
        green: parseInt(text.substr(2, 2), 16),
        blue: parseInt(text.substr(4, 2), 16)
    }
}

// The standard HSV hue (degrees, 0 for a grey), saturation and value (0..1) of a colour.
function standardHsv(red, green, blue) {
    const max = Math.max(red, green, blue), min = Math.min(red, green, blue)
    const delta = max - min
    let hue = 0
    if (delta > 0) {
        if (max === red)
            hue = 60 * (((green - blue) / delta) % 6)
        else if (max === green)
            hue = 60 * ((blue - red) / delta + 2)
        else
            hue = 60 * ((red - green) / delta + 4)
        if (hue < 0)
            hue += 360
    }
    return { hue: hue, saturation: max > 0 ? delta / max : 0, value: max / 255 }
}

// Where a colour sits on a wheel of radius radius: its components, the wheel's hue (180 - H),
// saturation and brightness (0..255), the pointer's centre and the slider's top colour. Null for
// a text that is no "#rrggbb".
function place(hex, radius) {
    const rgb = parseHex(hex)
    if (!rgb)
        return null
    const hsv = standardHsv(rgb.red, rgb.green, rgb.blue)
    // The wheel keeps whole numbers; the pointer goes where those numbers put it, so that
    // picking there gives the colour back.
    const hue = Math.round(180 - hsv.hue)
    const saturation = Math.round(hsv.saturation * 255)
    const brightness = Math.round(hsv.value * 255)
    const distance = saturation / 255 * radius
    const angle = hue * Math.PI / 180
    const x = radius - Math.cos(angle) * distance
    const y = radius - Math.sin(angle) * distance
    const top = pick(x, y, radius, 255)
    return {
        red: rgb.red, green: rgb.green, blue: rgb.blue,
        hue: hue, saturation: saturation, brightness: brightness,
        x: x, y: y, topColor: top.topColor
    }
}

// Whether a field's text may stand: empty while typing, or a number 0..255 of at most three
// digits.
function isFieldText(text) {
    return text === "" || /^([01]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])$/.test(text)
}

// The number a field's text stands for; an empty field counts as 0.
function fieldValue(text) {
    return text === "" ? 0 : parseInt(text, 10)
}
