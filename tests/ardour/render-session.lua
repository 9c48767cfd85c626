-- Run by ardour7-lua: one session, one stereo track whose first processor
-- makes the test signal, and one export per render in the job file named by
-- FW_ARDOUR_JOB: without a plug-in (dry), or through one plug-in with its
-- parameters set through Ardour's own API, after a look at its presets.
-- Prints one line per render.
io.stdout:setvbuf ("no")
dofile (os.getenv ("FW_ARDOUR_JOB"))

local function fail (text)
	print ("FAIL " .. text)
end

AudioEngine:set_backend ("JACK", "", "")
local s = create_session (job.session_dir, "flickwise", job.rate)
if not s then
	fail ("no session: is the JACK server running?")
	return
end

local track = s:new_audio_track (2, 2, nil, 1, "signal", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, false):front ()
local signal = ARDOUR.LuaAPI.new_luaproc (s, "Flickwise Test Signal")
if signal:isnil () then
	fail ("Ardour did not find the test signal script")
	close_session ()
	return
end
track:add_processor_by_index (signal, 0, nil, true)

local function export (name)
	local e = s:simple_export ()
	e:set_folder (job.export_dir .. "/" .. name)
	e:set_name (name)
	e:set_range (0, job.frames)
	if not e:set_preset (job.preset) then
		return fail (name .. ": Ardour does not know the export preset")
	end
	if not (e:check_outputs () and e:run_export ()) then
		return fail (name .. ": the export did not run")
	end
	print ("exported " .. name)
end

local function set_parameters (name, p, params)
	for _, pv in ipairs (params) do
		if not ARDOUR.LuaAPI.set_processor_param (p, pv[1], pv[2]) then
			fail (string.format ("%s: Ardour refused parameter %d = %.9g", name, pv[1], pv[2]))
			return false
		end
		local now = ARDOUR.LuaAPI.get_processor_param (p, pv[1], true)
		print (string.format ("%s: parameter %d = %.9g, Ardour reads %.9g", name, pv[1], pv[2], now))
	end
	return true
end

-- Ardour lists a plug-in's presets by name: an LV2 preset from the bundle,
-- and a VST 2 program by the name that the plug-in gives it (without one,
-- Ardour would make up "Preset 0").
local function check_preset (name, p, label)
	local plugin = p:to_insert ():plugin (0)
	local ps = plugin:preset_by_label (label)
	if ps and ps.valid then
		print (string.format ("%s: Ardour lists the preset %s", name, ps.label))
	else
		fail (name .. ": Ardour lists no preset " .. label)
	end
	local unnamed = plugin:preset_by_label ("Preset 0")
	if unnamed and unnamed.valid then
		fail (name .. ": Ardour lists an unnamed Preset 0")
	end
end

local function render (r)
	if not r.plugin then
		return export (r.name)
	end
	local p = ARDOUR.LuaAPI.new_plugin (s, r.plugin, r.type, "")
	if p:isnil () then
		return fail (r.name .. ": Ardour cannot find or load " .. r.plugin)
	end
	if track:add_processor_by_index (p, 1, nil, true) ~= 0 then
		return fail (r.name .. ": Ardour did not insert " .. r.plugin)
	end
	if r.preset then
		check_preset (r.name, p, r.preset)
	end
	if set_parameters (r.name, p, r.params) then
		export (r.name)
	end
	track:remove_processor (p, nil, true)
end

for _, r in ipairs (job.renders) do
	render (r)
end
-- Ardour may abort while it closes the session, after the exports are written.
print ("all renders done")
close_session ()
