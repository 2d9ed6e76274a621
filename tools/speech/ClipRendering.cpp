/*
 * Chooses the texts that get a clip and turns 16-bit mono samples into a complete OGG Vorbis
 * stream in memory. Encoding is a pipeline: samples go into the Vorbis analysis state, come out as
 * blocks, become packets and are gathered into Ogg pages whose bytes are appended to the result.
 * Three header packets must enter the stream before any audio, and an end-of-stream mark must
 * follow the last sample.
 */
#include "tools/speech/ClipRendering.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace td {

namespace {

constexpr std::string_view FixedPrefixes[] = {"speech_", "compliment_kid_", "complement_", "goodbye_", "task_"};
constexpr int LargestNumber = 100;

void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// The set removes duplicates when several terms share one translation. Its order is that of
// strings, not numbers: "10" and "100" come before "2".
std::vector<std::string> FixedUtterances(const PoParseResult& po) {
    std::set<std::string> texts;
    for (const auto& [term, text] : po.entries)
        for (auto prefix : FixedPrefixes)
            if (std::string_view(term).starts_with(prefix)) texts.insert(text);
    for (int number = 0; number <= LargestNumber; ++number) texts.insert(std::to_string(number));
    return {texts.begin(), texts.end()};
}

std::vector<std::uint8_t> EncodeOggVorbis(std::span<const std::int16_t> samples, int sampleRate, float quality,
                                          int serial) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // At this point only the info structure has been set up, so it is the only one to clear. The
    // empty result tells the caller of the failure.
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // The Vorbis format fixes this order: identification, comments, then codebooks.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);  // audio starts on a page of its own

    constexpr std::size_t Chunk = 4096;
    std::size_t done = 0;
    bool ended = false;
    // Feeds one chunk per pass, then drains whatever the encoder has ready. 10000 samples go in as
    // 4096, 4096 and 1808, and a fourth pass with count 0 marks the end. Empty input goes straight
    // to that last pass.
    while (!ended) {
        const std::size_t count = std::min(Chunk, samples.size() - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Scales to the encoder's float range: -32768 becomes -1.0 and 32767 just under 1.0.
            for (std::size_t i = 0; i < count; ++i) buffer[0][i] = samples[done + i] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // A chunk may yield no block or several, and each block no packet or several, so every
        // stage is drained before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark; the flush below then writes out what
        // is left in the stream.
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // The reverse of the setup order: the block and the analysis state refer to structures set up
    // before them, so the info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace td
