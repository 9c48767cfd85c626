ardour {
	["type"]    = "dsp",
	name        = "Flickwise Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Flickwise tests",
	description = [[The test signal, computed from the transport position alone, so that every render of one session hands the plug-in the same samples.]]
}

-- Every sample is a function of its position, because the engine also runs
-- this while the transport stands: a counter of our own would drift.
-- Sections, in frames: the fold's special values, a sine sweep beside noise,
-- silence, quiet noise beside a square (then the sides swap), then silence.
local SPECIALS, SWEEP, SILENCE, QUIET = 1024, 30000, 1000, 8000
local SWEEP_START = SPECIALS
local QUIET_START = SPECIALS + SWEEP + SILENCE
local END = QUIET_START + QUIET

local specials = { 0.0, -0.0, 1.0, -1.0, 0.25, -0.25, 0.5, -0.5,
                   0.001, -0.001, 0.75, -0.75, 1.5, -1.5, 0.999, -2.0 }

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local rate = 48000

function dsp_init (sample_rate)
	rate = sample_rate
end

-- A 32-bit integer hash of the frame index, as uniform noise in [-1, 1).
local function noise (n, seed)
	local x = (n * 0x9E3779B1 + seed) & 0xffffffff
	x = ((x ~ (x >> 16)) * 0x85EBCA6B) & 0xffffffff
	x = ((x ~ (x >> 13)) * 0xC2B2AE35) & 0xffffffff
	x = x ~ (x >> 16)
	return x / 2147483648.0 - 1.0
end

-- An exponential sweep from 40 Hz, its phase in closed form.
local function sweep (i)
	local ratio = 150.0
	local t = i / SWEEP
	local phase = 2 * math.pi * 40.0 * SWEEP / rate * (ratio ^ t - 1) / math.log(ratio)
	return 0.9 * math.sin(phase)
end

local function sample (n, channel)
	if n < 0 or n >= END then
		return 0.0
	elseif n < SWEEP_START then
		-- The right channel runs the table backwards, so the channels differ.
		if channel == 1 then
			return specials[n % 16 + 1]
		end
		return specials[16 - (n // 3) % 16]
	elseif n < SWEEP_START + SWEEP then
		if channel == 1 then
			return sweep(n - SWEEP_START)
		end
		return noise(n, 12345)
	elseif n < QUIET_START then
		return 0.0
	end
	local i = n - QUIET_START
	local square = ((i // 37) % 2 == 1) and 1.0 or -1.0
	local quiet = 0.01 * noise(n, channel * 777)
	if (i < QUIET / 2) == (channel == 1) then
		return quiet
	end
	return square
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local block = {}
		for i = 1, n_samples do
			block[i] = rolling and sample (start + i - 1, c) or 0.0
		end
		outs[c]:set_table (block, n_samples)
	end
end
