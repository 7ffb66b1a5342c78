.pragma library

// The number ring of MVLNumberSelector: values from `minima` to `maxima` in a closed ring.

// `value` brought into the ring: after `maxima` comes `minima`, before `minima` comes `maxima`.
function wrapped(value, minima, maxima) {
    const count = maxima - minima + 1
    return ((((value - minima) % count) + count) % count) + minima
}

// `value` with leading zeros to `digits` digits.
function padded(value, digits) {
    const text = String(Math.abs(value))
    return (value < 0 ? "-" : "") + (text.length < digits ? "0".repeat(digits - text.length) + text : text)
}
